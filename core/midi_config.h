#pragma once

#include <array>
#include <cstdint>

#include "perf_record.h"

namespace kelmora {

constexpr int kKeyMapEntries = 43;  // key codes 48..90, "0" to "Z"
constexpr int kControllers = 128;
// The highest base note of a bass line (the Midi Output dialog offers 0..91).
constexpr int kHighestBaseNote = 91;

struct KeyMapEntry {
    int16_t module = 0;  // 0..2, -1 = key unassigned
    int16_t patt = 0;    // 0..7
};

// The MIDI configuration, kept in "kelmora.cfg" in this field order.
struct MidiConfig {
    std::array<uint8_t, kDrumVoices> drumNoteDefault{};
    int16_t selectBase = 0;
    int16_t stepBase = 0;
    int16_t accentNote = 0;
    int16_t downNote = 0;
    int16_t upNote = 0;
    std::array<KeyMapEntry, kKeyMapEntries> keyMap{};
    std::array<int16_t, kControllers> ccMap{};  // incoming controller -> knob, -1 = not mapped
    uint8_t controlChannel = 0;
    uint8_t phraseChannel = 0;
    std::array<int16_t, kKnobs> ccNumber{};  // controller sent for each knob, -1 = none
    std::array<uint8_t, kModules> channel{};
    std::array<uint8_t, 2> velocity{};
    std::array<uint8_t, 2> noteOffset{};  // base notes 0..kHighestBaseNote
    int16_t inDevice = 0;
    int16_t outDevice = 0;
    std::array<int16_t, kDrumVoices> drumSounding{};
    int16_t statusBarOn = kFalse;
    int16_t syncDevice = 0;
    int16_t syncOffset = 0;  // playback delay -4..+4
};

// The devices a MidiConfig chooses: positions in the device lists, -1 = none.
struct MidiDeviceNumbers {
    int16_t inDevice = -1;
    int16_t outDevice = -1;
    int16_t syncDevice = -1;

    bool operator==(const MidiDeviceNumbers&) const = default;
};

inline MidiDeviceNumbers deviceNumbers(const MidiConfig& c) {
    return {c.inDevice, c.outDevice, c.syncDevice};
}

inline void setDeviceNumbers(MidiConfig& c, const MidiDeviceNumbers& devices) {
    c.inDevice = devices.inDevice;
    c.outDevice = devices.outDevice;
    c.syncDevice = devices.syncDevice;
}

}  // namespace kelmora
