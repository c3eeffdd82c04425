#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kelmora {

class MidiInputQueue;

// An open output device; destroying it closes the device. The engine sends its sequencer and
// sync messages through two of these from its timing thread: send() takes no lock that any other
// port or the window thread holds. One thread at a time per port.
class MidiOutPort {
public:
    virtual ~MidiOutPort() = default;
    // One complete MIDI message, sent at once. Errors are dropped silently.
    virtual void send(std::span<const uint8_t> bytes) = 0;
    // The same message, due at `idealNs` on the monotonic clock. A port that can place messages
    // in time plays it then, after a constant delay of its own; the others send it at once.
    virtual void sendAt(std::span<const uint8_t> bytes, int64_t /*idealNs*/) { send(bytes); }
    // How long before its ideal time the port can take a message and still play it at that time:
    // a sender that hands messages over this early loses nothing when its thread wakes late.
    // 0 for a port that sends at once.
    virtual int64_t leadNs() const { return 0; }
    // Whether the device was connected again (it went away and came back) since the last call,
    // so that the sender can bring it in step. The sending thread's: no lock, no wait. False for
    // a port that cannot tell.
    virtual bool takeRejoined() { return false; }
};

// An open input device; once it is destroyed no more messages arrive.
class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
};

// Told, on a thread of the MIDI system, that the system has gone away (a JACK server that
// stopped), or that a device may have appeared or become ready, perhaps one that went away and is
// back: post a wake-up of the window thread and return.
class MidiConnectionListener {
public:
    virtual ~MidiConnectionListener() = default;
    virtual void connectionLost() = 0;
    virtual void deviceAppeared() = 0;
};

// The devices of one MIDI system. Device i of a list is the same device for every member and for
// every port opened from it, as long as no device comes or goes. The lists and openInput belong to
// the window thread; openOutPort may run on any thread. The system outlives what it opened.
class MidiSystem {
public:
    virtual ~MidiSystem() = default;

    virtual int inputDeviceCount() const = 0;
    virtual std::string inputDeviceName(int device) const = 0;
    virtual int outputDeviceCount() const = 0;
    virtual std::string outputDeviceName(int device) const = 0;

    // nullptr when the device does not open. Arriving messages go to queue.receive() on the
    // system's own thread.
    virtual std::unique_ptr<MidiInputConnection> openInput(int device, MidiInputQueue& queue) = 0;
    // nullptr when the device does not open.
    virtual std::unique_ptr<MidiOutPort> openOutPort(int device) = 0;

    // nullptr for none; set it while nothing is open. A system that cannot go away never calls
    // it.
    virtual void setConnectionListener(MidiConnectionListener* /*listener*/) {}

    // Window thread: whether every port and input opened here still reaches its device, after
    // connecting again those whose device went away and came back under the same name. False
    // once the system itself has gone. A system that cannot tell answers true.
    virtual bool devicesConnected() { return true; }
};

}  // namespace kelmora
