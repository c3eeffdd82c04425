#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/midi_controls.h"

namespace kelmora {

class MidiInputQueue;

// What an output port carries, so that a system whose ports others can connect to (JACK's, which
// a patchbay stores by name) gives each its own port: the Sequencer Out's notes and clock, and the
// Sync Only device's clock.
enum class OutRole : uint8_t { sequencer, sync };

// An open output device; destroying it closes the device. The engine sends its sequencer and
// sync messages through two of these from its timing thread: send() takes no lock that any other
// port or the window thread holds. One thread at a time per port.
class MidiOutPort {
public:
    virtual ~MidiOutPort() = default;
    // One complete MIDI message, sent at once. Errors are dropped silently.
    virtual void send(std::span<const uint8_t> bytes) = 0;
    // The same message, due at `idealNs` on the monotonic clock. A port that can place messages
    // in time plays it then, after a constant delay of its own; the others send it at once. A
    // port that tells of rejoins does not play to a device that rejoined, while that device is
    // all the port reaches, what was handed over here before takeRejoined() told of it, so that
    // the sender's bringing it in step comes first; what send() was given is played whenever it
    // was sent.
    virtual void sendAt(std::span<const uint8_t> bytes, int64_t /*idealNs*/) { send(bytes); }
    // How long before its ideal time the port can take a message and still play it at that time:
    // a sender that hands messages over this early loses nothing when its thread wakes late.
    // 0 for a port that sends at once.
    virtual int64_t leadNs() const { return 0; }
    // Whether the device was connected again (it went away and came back, or its connection was
    // put back), or missed messages handed over here (a server that stalled), since the last
    // call, so that the sender can bring it in step; counted once per connection. The sending
    // thread's: no lock, no wait. False for a port that cannot tell.
    virtual bool takeRejoined() { return false; }
};

// An open input device; once it is destroyed no more messages arrive.
class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
};

// Told, on a thread of the MIDI system, that the system has gone away (a JACK server that
// stopped), or that a device may have appeared or become ready, perhaps one that went away and is
// back (never for the program's own ports): post a wake-up of the window thread and return.
class MidiConnectionListener {
public:
    virtual ~MidiConnectionListener() = default;
    virtual void connectionLost() = 0;
    virtual void deviceAppeared() = 0;
};

// The devices of one MIDI system. The lists number the devices present now, in an order that
// depends only on the devices present; a device is opened by the name it is listed under now
// (found by listedName), so what opens is that device wherever it is listed, or nothing. The
// lists and openInput belong to the window thread; openOutPort may run on any thread. The system
// outlives what it opened.
class MidiSystem {
public:
    virtual ~MidiSystem() = default;

    // The devices present now, each list in one look of the system; nothing when the system did
    // not answer (no JACK server, or it refused the client), which is not an empty list.
    virtual DeviceListing inputDevices() const = 0;
    virtual DeviceListing outputDevices() const = 0;
    // How many times so far a system that runs refused the program (a JACK server that refuses
    // its client): a failure of every device, told once. Later looks that it refuses again are
    // the same refusal, until the program is let in or the system is found away.
    virtual uint32_t refusals() const { return 0; }
    // How many times so far the system put off what an opening asked of it, its own limit on
    // waiting having run out (a JACK server that paused for less than a second): no failure of
    // the devices, which are tried again at the next look.
    virtual uint32_t deferrals() const { return 0; }
    // Puts names in the order this system lists its devices in; by default byte order of the
    // names (capitals first).
    virtual void sortDevices(std::vector<std::string>& names) const;
    // Where the device called exactly `name` is in `listed`; -1 when it is not there. The
    // openings find their device this way: by the name it is listed under now.
    static int position(const std::vector<std::string>& listed, const std::string& name);
    // Where the device called `name`, a device of the run's list `kept`, is in `listed`: its exact
    // name, else, for a system whose names carry numbers that change when a device comes back,
    // the same name under new numbers, never one that another device of `kept` is listed under
    // (two of the run's `chosen` devices are never found as one); -1 when it is not there.
    virtual int findDevice(const std::vector<std::string>& listed, const std::string& name,
                           const std::vector<std::string>& kept,
                           const std::vector<std::string>& chosen) const;
    // The name a look lists the device called `name` (of `kept`) under, as findDevice finds it;
    // empty when the look did not find it.
    std::string listedName(const DeviceListing& listing, const std::string& name,
                           const std::vector<std::string>& kept,
                           const std::vector<std::string>& chosen) const;

    // nullptr when no device of that name is listed or it does not open. Arriving messages go to
    // queue.receive() on the system's own thread.
    virtual std::unique_ptr<MidiInputConnection> openInput(const std::string& device,
                                                           MidiInputQueue& queue) = 0;
    // nullptr when no device of that name is listed or it does not open. `role` says what the
    // port will carry.
    virtual std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) = 0;

    // nullptr for none; set it while nothing is open. Returns once the listener it replaces is
    // no longer being told anything. A system that cannot go away never calls it.
    virtual void setConnectionListener(MidiConnectionListener* /*listener*/) {}

    // Window thread: whether every port and input opened here still reaches its device, after
    // connecting again each one that is not connected to it (its device went away and came back
    // under the same name, or someone took the connection off). False once the system itself has
    // gone. A system that cannot tell answers true.
    virtual bool devicesConnected() { return true; }
    // Window thread, when told of an appearance: connects again only the devices in use that came
    // back (their ports were registered again); a connection taken off a device that stayed stays
    // off.
    virtual void reconnectReturnedDevices() {}
    // Window thread, every second from the connection watch: while on, the listener hears of
    // devices that appear also when nothing is open, and a system that has gone is reached again
    // when it is back (never started). Each call with on tries that once. Each call, on or off,
    // may find that the system no longer serves the program (JACK no longer runs its client),
    // which is told as a loss.
    virtual void awaitDevices(bool /*on*/) {}
};

}  // namespace kelmora
