#include "jack_cycle_reading.h"

#include "monotonic_clock.h"

namespace kelmora {

JackCycleReading JackCycleReader::read(jack_client_t* client) {
    // JACK's microseconds are not the monotonic clock's: the JACK 2 of Debian 12 (1.9.21) reads
    // CLOCK_MONOTONIC_RAW, which lies apart from it (by 280 ms on one machine) and drifts from it
    // as NTP slews the monotonic clock. So the two are read side by side every cycle.
    const auto before = static_cast<int64_t>(jack_get_time());
    // Counted after `before`: a thread held up in between reads the wake-up early, never late.
    const jack_nframes_t sinceStart = jack_frames_since_cycle_start(client);
    const int64_t nowNs = monotonicNs();
    const auto after = static_cast<int64_t>(jack_get_time());
    if (after - before <= 2 || clockOffsetNs_ == 0) {
        clockOffsetNs_ = nowNs - (before + after) * 500;
    }
    JackCycleReading reading;
    reading.wakeUpNs =
        driverWakeUpNs(before * 1000 + clockOffsetNs_, sinceStart, jack_get_sample_rate(client));
    reading.firstFrame = jack_last_frame_time(client);
    jack_nframes_t frames = 0;
    jack_time_t start = 0;
    jack_time_t next = 0;
    float period = 0;
    if (jack_get_cycle_times(client, &frames, &start, &next, &period) == 0 && next > start) {
        reading.estimate = JackCycleEstimate{static_cast<int64_t>(start) * 1000 + clockOffsetNs_,
                                             static_cast<int64_t>(next - start) * 1000};
    }
    return reading;
}

}  // namespace kelmora
