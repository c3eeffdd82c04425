/*
 * Adapts a MidiSystem to the input control. Listings and name lookups pass through to the system.
 * An opening yields a connection that fills this control's own queue. Every message query, filter
 * and listener call goes to that queue.
 */
#pragma once

#include <memory>

#include "core/midi_controls.h"
#include "input_queue.h"
#include "midi_system.h"

namespace kelmora {

// The MIDI input control over the devices of one MIDI system.
class MidiInput : public MidiInputControl {
public:
    explicit MidiInput(MidiSystem& system) : system_(system) {}

    // Each call asks the system again, since nothing is cached here.
    DeviceListing devices() const override { return system_.inputDevices(); }
    std::string listedName(const std::string& device,
                           const std::vector<std::string>& kept) const override {
        return system_.listedName(system_.inputDevices(), device, kept);
    }

    void sortDevices(std::vector<std::string>& names) const override { system_.sortDevices(names); }

    bool open(const std::string& device) override;
    void close() override;
    // A failed open() leaves this false, because open() closes the previous connection first.
    bool isOpen() const override { return connection_ != nullptr; }

    // Every open() starts with delivery off, since it closes first; this call turns delivery on.
    void startDelivery() override { queue_.setDelivering(true); }
    void stopDelivery() override { queue_.setDelivering(false); }

    int queueCount() const override { return queue_.count(); }
    MidiShortMessage currentMessage() const override { return queue_.current(); }
    void discardCurrentMessage() override { queue_.discard(); }

    void setMessageEvents(bool on) override { queue_.setEvents(on); }
    bool messageEvents() const override { return queue_.events(); }
    void setMessageListener(MidiInputListener* listener) override { queue_.setListener(listener); }

    void setStatusFilter(uint8_t status, bool drop) override { queue_.setFilter(status, drop); }

private:
    MidiSystem& system_;
    MidiInputQueue queue_;
    // Declared after the queue so that it stops delivering before the queue goes.
    std::unique_ptr<MidiInputConnection> connection_;
};

}  // namespace kelmora
