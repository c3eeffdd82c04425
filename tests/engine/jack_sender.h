#pragma once

#include <jack/jack.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "reference_playback.h"

namespace kelmora::test {

// A JACK MIDI output of a client of its own ("sender:out"), a device that plays into the program:
// what send() is given goes out at the start of the next cycle. Needs a running JACK server.
class JackSender {
public:
    // An inactive sender's port is listed but cannot be connected until activate(), as a
    // synthesizer's while it loads.
    explicit JackSender(bool active = true, const std::string& client = "sender");
    ~JackSender();
    JackSender(const JackSender&) = delete;
    JackSender& operator=(const JackSender&) = delete;

    static constexpr const char* kPortName = "sender:out";
    void activate();
    jack_client_t* client() const { return client_; }
    void send(const MessageBytes& bytes);
    // While held, the sender's callback does not return: JACK runs no client behind it in the
    // graph (one its output feeds), as a server that lost track of that client would not.
    void holdCycles(bool on) { held_ = on; }
    // The ports `port` ("Kelmora:out 1") is connected to as JACK's graph has them, in name order.
    std::vector<std::string> connectionsOf(const std::string& port) const;
    // The server's ports whose full names match `pattern` (a regular expression, as JACK takes
    // it), in name order.
    std::vector<std::string> portsMatching(const std::string& pattern) const;

private:
    static int process(jack_nframes_t frames, void* self);

    std::atomic<bool> held_{false};
    std::mutex mutex_;
    std::vector<MessageBytes> waiting_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
};

}  // namespace kelmora::test
