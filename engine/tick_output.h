#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/engine_messages.h"
#include "core/perf_record.h"

// What one call into the engine core produces: short MIDI messages for each port and the
// notifications for the window thread, in fixed-capacity lists so that the timing thread never
// allocates.

namespace kelmora {

struct MidiMessage {
    std::array<uint8_t, 3> bytes{};
    uint8_t size = 0;

    bool operator==(const MidiMessage&) const = default;
};

constexpr MidiMessage noteOnMessage(int channel, int note, int velocity) {
    return {{static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note),
             static_cast<uint8_t>(velocity)},
            3};
}
constexpr MidiMessage controlChangeMessage(int channel, int controller, int value) {
    return {{static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller),
             static_cast<uint8_t>(value)},
            3};
}
constexpr MidiMessage programChangeMessage(int channel, int program) {
    return {{static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program), 0}, 2};
}
// Song Position Pointer: the position in MIDI beats (16th notes), 14 bits.
constexpr MidiMessage songPositionMessage(int beats) {
    return {{0xF2, static_cast<uint8_t>(beats & 0x7F), static_cast<uint8_t>((beats >> 7) & 0x7F)},
            3};
}
constexpr MidiMessage realTimeMessage(uint8_t status) {
    return {{status, 0, 0}, 1};
}

constexpr uint8_t kMidiClock = 0xF8;
constexpr uint8_t kMidiStart = 0xFA;
constexpr uint8_t kMidiContinue = 0xFB;
constexpr uint8_t kMidiStop = 0xFC;

// A list that never grows: a push beyond the capacity is dropped and reported.
template <typename T, std::size_t N>
class BoundedList {
public:
    bool push(const T& item) {
        if (size_ == N) return false;
        items_[size_++] = item;
        return true;
    }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }

private:
    std::array<T, N> items_{};
    std::size_t size_ = 0;
};

// The most one tick sends to one port: Stop to a device connected again, the clock with Song
// Position Pointer and Continue, then a step in which both bass notes end, every knob was
// prepared, every drum voice ends at the pattern restart and hits again (note-off and note-on),
// both bass modules change program and re-send their six knobs, and both play a note. A stop
// (Stop plus every note ending) is less.
constexpr std::size_t kMaxPortMessages =
    4 + 2 + kKnobs + kDrumVoices + 2 * kDrumVoices + 2 + 2 * 6 + 2;
// One step message plus a current and a queued pattern message for each module.
constexpr std::size_t kMaxNotifications = 1 + 2 * kModules;

using PortMessages = BoundedList<MidiMessage, kMaxPortMessages>;

enum class EnginePort : uint8_t { Sequencer = 0, Sync = 1 };

struct TickOutput {
    std::array<PortMessages, 2> ports{};
    BoundedList<EngineMessage, kMaxNotifications> messages{};

    PortMessages& port(EnginePort p) { return ports[static_cast<std::size_t>(p)]; }
    const PortMessages& port(EnginePort p) const { return ports[static_cast<std::size_t>(p)]; }
    void clear() {
        for (PortMessages& p : ports) p.clear();
        messages.clear();
    }
};

}  // namespace kelmora
