/*
 * Logs, for a test, the MIDI that reaches a JACK input of its own client, and the timing of every
 * JACK cycle. The constructor opens the client, registers the port, installs process() and
 * activates it, so connectFrom() can only follow construction. process() runs on the JACK thread
 * and appends one Cycle per callback, plus one Arrival per readable event, under mutex_. The
 * accessors take the same mutex and return copies, so a test thread can read while cycles go on.
 */
#include "jack_receiver.h"

#include <jack/midiport.h>

#include <stdexcept>

#include "midi/jack_cycle_reading.h"
#include "midi/jack_placement.h"
#include "midi/monotonic_clock.h"

namespace kelmora::test {

JackReceiver::JackReceiver(std::size_t expected, const std::string& client) {
    arrivals_.reserve(expected);
    cycles_.reserve(expected);
    jack_status_t status{};
    client_ = jack_client_open(client.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) throw std::runtime_error("the receiver found no JACK server");
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackReceiver::process, this);
    // On failure the client is closed here, because a throwing constructor leaves no destructor to
    // close it.
    if (port_ == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        throw std::runtime_error("the receiver's JACK port did not open");
    }
}

JackReceiver::~JackReceiver() {
    jack_deactivate(client_);
    jack_client_close(client_);
}

void JackReceiver::connectFrom(const std::string& output) const {
    if (jack_connect(client_, output.c_str(), jack_port_name(port_)) != 0) {
        throw std::runtime_error("the receiver could not take " + output + " as an input");
    }
}

std::vector<JackReceiver::Arrival> JackReceiver::arrivals() const {
    const std::lock_guard lock(mutex_);
    return arrivals_;
}

std::vector<MessageBytes> JackReceiver::messages() const {
    const std::lock_guard lock(mutex_);
    std::vector<MessageBytes> out;
    for (const Arrival& a : arrivals_) out.push_back(a.bytes);
    return out;
}

std::vector<JackReceiver::Cycle> JackReceiver::cycles() const {
    const std::lock_guard lock(mutex_);
    return cycles_;
}

int JackReceiver::process(jack_nframes_t frames, void* arg) {
    const int64_t calledNs = monotonicNs();
    auto& self = *static_cast<JackReceiver*>(arg);
    const JackCycleReading reading = self.cycleReader_.read(self.client_);
    // JACK's frame counter is 32-bit, so a smaller first frame means it wrapped: a last frame of
    // 4294967040 followed by 256 gives wraps_ 1 and an unwrapped frame of 4294967552.
    if (reading.firstFrame < self.lastFrame_) ++self.wraps_;
    self.lastFrame_ = reading.firstFrame;
    const uint64_t firstFrame = (self.wraps_ << 32) + reading.firstFrame;
    const std::optional<JackCycleEstimate>& estimate = reading.estimate;
    const double nominalFrameNs = 1e9 / jack_get_sample_rate(self.client_);
    // The sender read the same wake-up, each reading to within the frame JACK rounds down: with
    // two frames less tolerance here, it took the estimate too. And it did in the cycle before,
    // so that none of this cycle's messages was left over from a cycle placed by the wake-up.
    const bool agrees =
        estimate.has_value() &&
        estimateAgrees(*estimate, reading.wakeUpNs, static_cast<int64_t>(frames * nominalFrameNs),
                       kCycleEstimateToleranceNs - static_cast<int64_t>(2 * nominalFrameNs));
    // agreed_ starts false, so the first cycle is never on the estimate.
    const bool onEstimate = agrees && self.agreed_;
    self.agreed_ = agrees;
    // The lock guards only the vectors; the cycle reading and wrap count above belong to the JACK
    // thread alone.
    const std::lock_guard lock(self.mutex_);
    self.cycles_.push_back({firstFrame, reading.wakeUpNs, calledNs, onEstimate});
    // Without an estimate the cycle is still logged, but its events are not read.
    if (!estimate.has_value()) return 0;
    // For example, an estimated 5333333 ns over 256 frames gives about 20833 ns per frame.
    const double frameNs = static_cast<double>(estimate->lengthNs) / frames;
    void* buffer = jack_port_get_buffer(self.port_, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        // An event JACK cannot return is skipped, not logged.
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        self.arrivals_.push_back(
            {estimate->startNs + static_cast<int64_t>(event.time * frameNs),
             calledNs + static_cast<int64_t>(event.time * nominalFrameNs), firstFrame + event.time,
             MessageBytes(event.buffer, event.buffer + event.size), onEstimate});
    }
    return 0;
}

}  // namespace kelmora::test
