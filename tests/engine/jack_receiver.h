#pragma once

#include <jack/jack.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "reference_playback.h"

namespace kelmora::test {

// A JACK MIDI input of a client of its own ("receiver:in"), logging every message with the JACK
// frame it plays at and that frame's time on the monotonic clock. Needs a running JACK server.
class JackReceiver {
public:
    struct Arrival {
        int64_t ns = 0;      // on the monotonic clock
        uint64_t frame = 0;  // JACK's frame counter, not wrapped
        MessageBytes bytes;
    };

    // Room for `expected` messages is made up front, so that the JACK thread seldom allocates.
    explicit JackReceiver(std::size_t expected = 4096);
    ~JackReceiver();
    JackReceiver(const JackReceiver&) = delete;
    JackReceiver& operator=(const JackReceiver&) = delete;

    static constexpr const char* kPortName = "receiver:in";

    std::vector<Arrival> arrivals() const;
    std::vector<MessageBytes> messages() const;
    jack_nframes_t sampleRate() const { return jack_get_sample_rate(client_); }
    // The JACK thread that runs the receiver.
    pthread_t thread() const { return jack_client_thread_id(client_); }

private:
    static int process(jack_nframes_t frames, void* self);

    mutable std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    uint64_t wraps_ = 0;  // of the 32-bit frame counter
    jack_nframes_t lastFrame_ = 0;
    int64_t clockOffsetNs_ = 0;  // the monotonic clock less JACK's
};

}  // namespace kelmora::test
