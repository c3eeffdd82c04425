#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "core/midi_controls.h"

namespace kelmora {

// The input control's queue, filter and event switch, shared by one MIDI system thread that
// delivers arriving messages and the window thread that reads them. Lock-free, so a real-time
// backend thread never waits for the window thread. receive() runs on one thread at a time; every
// other member on the window thread.
class MidiInputQueue {
public:
    static constexpr uint32_t kCapacity = 1024;

    // One arriving message, applying the arrival rules of MidiInputControl.
    void receive(std::span<const uint8_t> bytes);

    int count() const;
    MidiShortMessage current() const;
    void discard();
    void clear();

    void setDelivering(bool on) { delivering_ = on; }
    void setEvents(bool on) { events_ = on; }
    bool events() const { return events_; }
    void setListener(MidiInputListener* listener) { listener_ = listener; }
    void setFilter(uint8_t status, bool drop);

private:
    std::array<MidiShortMessage, kCapacity> ring_{};
    std::atomic<uint32_t> read_{0};              // advanced by the window thread only
    std::atomic<uint32_t> write_{0};             // advanced by the delivering thread only
    std::array<std::atomic<bool>, 128> drop_{};  // index: status - 0x80
    std::atomic<bool> delivering_{false};
    std::atomic<bool> events_{false};
    std::atomic<MidiInputListener*> listener_{nullptr};
};

}  // namespace kelmora
