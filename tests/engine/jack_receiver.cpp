#include "jack_receiver.h"

#include <jack/midiport.h>
#include <time.h>

#include <stdexcept>

#include "midi/jack_placement.h"
#include "midi/monotonic_clock.h"

namespace kelmora::test {

JackReceiver::JackReceiver(std::size_t expected, const std::string& client) {
    arrivals_.reserve(expected);
    jack_status_t status{};
    client_ = jack_client_open(client.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) throw std::runtime_error("the receiver found no JACK server");
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackReceiver::process, this);
    if (port_ == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        throw std::runtime_error("the receiver's JACK port did not open");
    }
}

JackReceiver::~JackReceiver() {
    jack_deactivate(client_);
    jack_client_close(client_);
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

int JackReceiver::process(jack_nframes_t frames, void* arg) {
    const int64_t calledNs = monotonicNs();
    auto& self = *static_cast<JackReceiver*>(arg);
    jack_nframes_t firstFrame = 0;
    jack_time_t start = 0;
    jack_time_t next = 0;
    float period = 0;
    if (jack_get_cycle_times(self.client_, &firstFrame, &start, &next, &period) != 0 ||
        next <= start) {
        return 0;
    }
    if (firstFrame < self.lastFrame_) ++self.wraps_;
    self.lastFrame_ = firstFrame;
    // The monotonic clock less JACK's, from a reading that nothing came between.
    const auto before = static_cast<int64_t>(jack_get_time());
    const int64_t now = monotonicNs();
    const auto after = static_cast<int64_t>(jack_get_time());
    if (after - before <= 2 || self.clockOffsetNs_ == 0) {
        self.clockOffsetNs_ = now - (before + after) * 500;
    }
    const int64_t startNs = static_cast<int64_t>(start) * 1000 + self.clockOffsetNs_;
    const double frameNs = static_cast<double>(next - start) * 1000 / frames;
    const double nominalFrameNs = 1e9 / jack_get_sample_rate(self.client_);
    // The sender's callback ran shortly before this one, in the same cycle: with half the
    // tolerance here, it took the estimate too. And it did in the cycle before, so that none of
    // this cycle's messages was left over from a cycle it placed by its own reading.
    const JackCycleEstimate estimate{startNs, static_cast<int64_t>(next - start) * 1000};
    const bool agrees =
        estimateAgrees(estimate, calledNs, static_cast<int64_t>(frames * nominalFrameNs),
                       kCycleEstimateToleranceNs / 2);
    const bool onEstimate = agrees && self.agreed_;
    self.agreed_ = agrees;
    void* buffer = jack_port_get_buffer(self.port_, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    const std::lock_guard lock(self.mutex_);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        self.arrivals_.push_back({startNs + static_cast<int64_t>(event.time * frameNs),
                                  calledNs + static_cast<int64_t>(event.time * nominalFrameNs),
                                  (self.wraps_ << 32) + firstFrame + event.time,
                                  MessageBytes(event.buffer, event.buffer + event.size),
                                  onEstimate});
    }
    return 0;
}

}  // namespace kelmora::test
