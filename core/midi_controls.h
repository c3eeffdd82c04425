#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The MIDI input and output controls as the core sees them. The lists number the devices 0 ..
// count - 1 in the order the MIDI system reports them now; a device is opened by its name, as the
// engine's ports are. Unless a member says otherwise, call them on the window thread only.

namespace kelmora {

// The devices one look found, in the MIDI system's order; nothing (no list at all) when the
// system did not answer, which is not a system without devices.
using DeviceListing = std::optional<std::vector<std::string>>;

struct MidiShortMessage {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;

    bool operator==(const MidiShortMessage&) const = default;
};

// Told that a message entered the input queue while message events are on. Called on the MIDI
// system's own thread (for JACK its real-time thread): post a wake-up of the window thread and
// return, never touch the control or block.
class MidiInputListener {
public:
    virtual ~MidiInputListener() = default;
    virtual void messagesWaiting() = 0;
};

// Keeps arriving short messages in a queue, oldest first.
//
// Arrival: a message enters the queue only while a device is open, delivery is started, its
// status byte (the first byte) is 0x80 or more and the filter passes that status. The filter
// has one entry per status byte 0x80..0xFF: a channel status covers its one channel and each
// system status 0xF0..0xFF is its own entry, so dropping 0xF0 + c for c = 0..15 drops every
// system message. A message longer than three bytes (system exclusive) is judged by its first
// byte and queued as its first three; missing data bytes read as 0. Every entry passes until
// set otherwise; the filter and the event switch outlive close and reopen. A full queue drops
// the newest message.
class MidiInputControl {
public:
    virtual ~MidiInputControl() = default;

    virtual DeviceListing devices() const = 0;
    // The name the device called `device`, one of the run's list `kept`, is listed under now,
    // which an opening takes; empty when it is not listed. `chosen`: the run's chosen devices of
    // `kept`, the only ones that take the place of another unit of their model (under ALSA).
    virtual std::string listedName(const std::string& device, const std::vector<std::string>& kept,
                                   const std::vector<std::string>& chosen) const = 0;
    // Puts device names in the order devices() lists them in.
    virtual void sortDevices(std::vector<std::string>& names) const = 0;

    // Closes any open device first; true when the device of that name is open afterwards.
    // Delivery starts stopped.
    virtual bool open(const std::string& device) = 0;
    // Stops delivery and empties the queue.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // While stopped, arriving messages are dropped.
    virtual void startDelivery() = 0;
    virtual void stopDelivery() = 0;

    virtual int queueCount() const = 0;
    // The oldest waiting message; all zero when the queue is empty.
    virtual MidiShortMessage currentMessage() const = 0;
    // Removes the oldest waiting message; nothing when the queue is empty.
    virtual void discardCurrentMessage() = 0;

    // While on, every message entering the queue calls the listener. Off at first.
    virtual void setMessageEvents(bool on) = 0;
    virtual bool messageEvents() const = 0;
    // nullptr for none. Set it, or clear it before the listener goes, while no device is open.
    virtual void setMessageListener(MidiInputListener* listener) = 0;

    // drop: messages with this status byte (0x80..0xFF) never enter the queue. Other values
    // are ignored. Safe while a device delivers; a message already arriving may still pass.
    virtual void setStatusFilter(uint8_t status, bool drop) = 0;
};

// Sends short messages at once to the device chosen for sending.
class MidiOutputControl {
public:
    virtual ~MidiOutputControl() = default;

    virtual DeviceListing devices() const = 0;
    // The name the device called `device`, one of the run's list `kept`, is listed under now,
    // which an opening takes; empty when it is not listed. `chosen`: the run's chosen devices of
    // `kept`, the only ones that take the place of another unit of their model (under ALSA).
    virtual std::string listedName(const std::string& device, const std::vector<std::string>& kept,
                                   const std::vector<std::string>& chosen) const = 0;
    // Puts device names in the order devices() lists them in.
    virtual void sortDevices(std::vector<std::string>& names) const = 0;

    // The device that sendShortMessage goes to, by name, empty for none; true when it is open.
    virtual bool selectSendDevice(const std::string& device) = 0;
    // Sends as many bytes as the status byte's message has (one, two or three); nothing when
    // no device is open or `status` is below 0x80.
    virtual void sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;

    // Greater than 0 when an output device is present: the number of output devices.
    virtual int outputReady() const = 0;

    // Whether every device opened on this MIDI system (by the engine and the input too) is still
    // reached, after connecting again, by name, to those that went away and came back. A system
    // that cannot tell answers true.
    virtual bool devicesConnected() = 0;
    // How many times so far the MIDI system, running, refused the program (MidiSystem::refusals).
    virtual uint32_t refusals() const = 0;
    // How many times so far the MIDI system put an opening off (MidiSystem::deferrals).
    virtual uint32_t deferrals() const = 0;
};

}  // namespace kelmora
