#pragma once

#include <jack/jack.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "midi/jack_cycle_reading.h"
#include "reference_playback.h"

namespace kelmora::test {

// A JACK MIDI input of a client of its own ("receiver:in", or another client name), logging every
// message with the JACK frame it plays at, that frame's time on the monotonic clock by JACK's
// estimate of when the cycle began, and the time a listener hears it: when the receiver's callback
// ran, plus the frame's offset in the cycle; and the driver's wake-up for every cycle. Needs a
// running JACK server.
class JackReceiver {
public:
    struct Cycle {
        uint64_t frame = 0;    // JACK's frame counter at the cycle's start, not wrapped
        int64_t wakeUpNs = 0;  // the driver's wake-up for the cycle, on the monotonic clock
        int64_t calledNs = 0;  // when the receiver's callback ran, on the monotonic clock
        // JACK's estimate of this cycle and the one before agreed with the driver's wake-up
        // (jack_placement.h), so that a sender placing by that rule placed this cycle's messages
        // on JACK's axis.
        bool onEstimate = false;
    };
    struct Arrival {
        int64_t ns = 0;       // on the monotonic clock, by JACK's estimate
        int64_t heardNs = 0;  // on the monotonic clock, from the callback's own reading
        uint64_t frame = 0;   // JACK's frame counter, not wrapped
        MessageBytes bytes;
        bool onEstimate = false;  // as its cycle's
    };

    // Room for `expected` messages and cycles is made up front, so that the JACK thread seldom
    // allocates.
    explicit JackReceiver(std::size_t expected = 4096, const std::string& client = "receiver");
    ~JackReceiver();
    JackReceiver(const JackReceiver&) = delete;
    JackReceiver& operator=(const JackReceiver&) = delete;

    static constexpr const char* kPortName = "receiver:in";
    std::string portName() const { return jack_port_name(port_); }
    // Takes the JACK MIDI output `output` as an input too, which also runs the receiver behind
    // its client in JACK's graph. Throws std::runtime_error when JACK refuses.
    void connectFrom(const std::string& output) const;

    std::vector<Arrival> arrivals() const;
    std::vector<Cycle> cycles() const;
    std::vector<MessageBytes> messages() const;
    jack_nframes_t sampleRate() const { return jack_get_sample_rate(client_); }
    // The server's period, in frames and on the monotonic clock.
    jack_nframes_t periodFrames() const { return jack_get_buffer_size(client_); }
    int64_t periodNs() const { return int64_t{periodFrames()} * 1'000'000'000 / sampleRate(); }
    // The JACK thread that runs the receiver.
    pthread_t thread() const { return jack_client_thread_id(client_); }

private:
    static int process(jack_nframes_t frames, void* self);

    mutable std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    std::vector<Cycle> cycles_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    uint64_t wraps_ = 0;  // of the 32-bit frame counter
    jack_nframes_t lastFrame_ = 0;
    JackCycleReader cycleReader_;
    bool agreed_ = false;  // JACK's estimate of the last cycle agreed with the wake-up
};

}  // namespace kelmora::test
