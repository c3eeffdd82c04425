#pragma once

#include <rtmidi/RtMidi.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "reference_playback.h"

namespace kelmora::test {

// A JACK MIDI input of a client of its own ("receiver:in"), logging every message with the time
// it arrived on the monotonic clock. Needs a running JACK server.
class JackReceiver {
public:
    struct Arrival {
        int64_t ns = 0;
        MessageBytes bytes;
    };

    // Room for `expected` messages is made up front, so that the JACK thread seldom allocates.
    explicit JackReceiver(std::size_t expected = 4096);

    static constexpr const char* kPortName = "receiver:in";

    std::vector<Arrival> arrivals() const;
    std::vector<MessageBytes> messages() const;

private:
    static void receive(double deltaTime, std::vector<unsigned char>* message, void* self);

    mutable std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    RtMidiIn in_;  // last: it stops calling receive() before the log goes
};

}  // namespace kelmora::test
