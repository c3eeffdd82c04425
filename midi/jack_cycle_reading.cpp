#include "jack_cycle_reading.h"

namespace kelmora {

// JACK's microseconds are read as the monotonic clock's: on Linux JACK's system clock, its default
// clock source, is CLOCK_MONOTONIC, the clock the engine stamps ideal times on.
JackCycleReading readJackCycle(jack_client_t* client) {
    JackCycleReading reading;
    const jack_nframes_t sinceStart = jack_frames_since_cycle_start(client);
    const auto nowNs = static_cast<int64_t>(jack_get_time()) * 1000;
    reading.wakeUpNs = driverWakeUpNs(nowNs, sinceStart, jack_get_sample_rate(client));
    reading.firstFrame = jack_last_frame_time(client);
    jack_nframes_t frames = 0;
    jack_time_t start = 0;
    jack_time_t next = 0;
    float period = 0;
    if (jack_get_cycle_times(client, &frames, &start, &next, &period) == 0 && next > start) {
        reading.estimate = JackCycleEstimate{static_cast<int64_t>(start) * 1000,
                                             static_cast<int64_t>(next - start) * 1000};
    }
    return reading;
}

}  // namespace kelmora
