#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "rebirth_song.h"

// ReBirth pattern steps as MIDI note events. A pattern is first turned into a per-step table;
// event e of the pattern's playing is then asked for one at a time. Two consecutive events
// belong to one step (the note-on, then its note-off), and the count wraps after the pattern's
// last step, so e alone says where in the pattern an event falls.

namespace kelmora {

constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr int kControlChange = 0xB0;
constexpr int kPitchBend = 0xE0;

// One song tick is 15 MIDI ticks (120 to the quarter note, 2 song ticks to a 16th).
constexpr int64_t kMidiTicksPerSongTick = 15;

// A bass-line note-off follows its note-on by one 16th note (120 ticks per quarter note).
constexpr int32_t kStepNoteLength = 30;

// One channel event: delta time in MIDI ticks, status byte (channel included), two data bytes.
struct StepMidiEvent {
    int64_t time = 0;
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    bool operator==(const StepMidiEvent&) const = default;
};

// The status byte of `kind` (kNoteOn, ...) on the 1-based `channel` (1..16).
inline int statusOn(int kind, int channel) {
    return kind + channel - 1;
}

// A bass-line pattern's MIDI note and velocity at each step, and its length.
struct BassLineSteps {
    std::array<uint8_t, kRebirthSteps> note{};
    std::array<uint8_t, kRebirthSteps> velocity{};
    int length = kRebirthSteps;  // 1..16
};

// The step's MIDI note: the base note plus the note byte plus an octave offset from the flags
// (12 with none or both octave flags, 0 octave down, 24 octave up), held to 0..127.
int MIDI_Step_Note(int baseNum, const RebirthRecord& step);
// 0 for a rest, else the note velocity held to 0..127.
int MIDI_Step_Velocity(int noteVelocity, const RebirthRecord& step);
// All 16 steps, whatever the pattern's length.
BassLineSteps convertBassLinePattern(const RebirthBassLinePattern& pattern, int baseNum,
                                     int noteVelocity);
// Event e: an even one is the step's note-on after `time`, an odd one its note-off
// kStepNoteLength later. A rest gives a note-on of velocity 0 and a note-off.
StepMidiEvent MIDI_Get_Step(const BassLineSteps& steps, int64_t e, int64_t time, int channel);

// The 17 drum instruments, each taken from a row of the pattern; the two of a pair share a row
// and a switch chooses which one sounds.
enum DrumInstrument {
    kDrumAC,
    kDrumBD,
    kDrumSD,
    kDrumLC,
    kDrumLT,
    kDrumMC,
    kDrumMT,
    kDrumHC,
    kDrumHT,
    kDrumCL,
    kDrumRS,
    kDrumMA,
    kDrumCP,
    kDrumCB,
    kDrumCY,
    kDrumOH,
    kDrumCH,
    kDrumInstruments
};

// The pair switches: on sounds the first instrument of the pair (LC, MC, HC, CL, MA), off the
// second (LT, MT, HT, RS, CP).
enum DrumSwitch { kSwitchLC, kSwitchMC, kSwitchHC, kSwitchCL, kSwitchMA, kDrumSwitches };

// The levels (0..127; AC the accent level) and the switches that the song sets. A level the
// song never sets plays at full level.
struct DrumLevels {
    std::array<int, kDrumInstruments> velocity = [] {
        std::array<int, kDrumInstruments> full{};
        full.fill(127);
        return full;
    }();
    std::array<bool, kDrumSwitches> on{};
};

// Each instrument's hits at each step, and the pattern's length.
struct DrumSteps {
    std::array<std::array<bool, kRebirthSteps>, kDrumInstruments> hit{};
    int length = kRebirthSteps;  // 1..16
};

DrumSteps convertDrumPattern(const RebirthDrumPattern& pattern);
// The largest whole number not above level x 100 / 128.
int MIDI_Scale_Level(int level);
// The level part plus, on an accented step, the accent level x 28 / 128 rounded to the nearest
// whole number (halves to even); held to 0..127.
int MIDI_808_Velocity(const DrumLevels& levels, int instrument, bool accented);
// Event e of `instrument`: a note-on on even e, the note-off on odd e; nothing when the
// instrument has no hit at that step or its switch silences it. The accent has no note of its
// own and never gives an event: it only raises the velocity of the others.
std::optional<StepMidiEvent> MIDI_808_Get_Step(const DrumSteps& steps, const DrumLevels& levels,
                                               int64_t e, int instrument, int channel);

}  // namespace kelmora
