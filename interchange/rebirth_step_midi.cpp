/*
 * Turns ReBirth pattern records into per-step MIDI tables, then answers one event number at a time
 * with the note-on or note-off that event plays. convertBassLinePattern and convertDrumPattern
 * build a table once per pattern and hold its length to 1..16. MIDI_Get_Step and MIDI_808_Get_Step
 * map the event number to a step through stepOf. Drum velocities combine the song's DrumLevels
 * with the accent row's hit on the same step.
 */
#include "rebirth_step_midi.h"

#include <algorithm>

namespace kelmora {
namespace {

constexpr int kMidiMax = 127;

// One drum instrument: the pattern row its hits come from, its MIDI note, and the pair switch (or
// kAlways) with the setting under which it sounds.
struct DrumVoice {
    int row;
    int note;  // 0 for the accent, which has none
    int pairSwitch;
    bool whenOn;  // sounds when its switch is on (else when off)
};

constexpr int kAlways = -1;

// Indexed by DrumInstrument, so the entries must keep the enum's order; rows 3 to 7 each serve a
// pair.
constexpr std::array<DrumVoice, kDrumInstruments> kDrumVoices = {{
    {0, 0, kAlways, true},      // AC
    {1, 36, kAlways, true},     // BD
    {2, 38, kAlways, true},     // SD
    {3, 64, kSwitchLC, true},   // LC
    {3, 36, kSwitchLC, false},  // LT
    {4, 63, kSwitchMC, true},   // MC
    {4, 47, kSwitchMC, false},  // MT
    {5, 62, kSwitchHC, true},   // HC
    {5, 50, kSwitchHC, false},  // HT
    {6, 75, kSwitchCL, true},   // CL
    {6, 37, kSwitchCL, false},  // RS
    {7, 44, kSwitchMA, true},   // MA
    {7, 75, kSwitchMA, false},  // CP
    {8, 56, kAlways, true},     // CB
    {9, 51, kAlways, true},     // CY
    {10, 46, kAlways, true},    // OH
    {11, 42, kAlways, true},    // CH
}};

int toMidi(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, kMidiMax));
}

// Which event of its step e is (0 the note-on, 1 the note-off), and the step.
struct StepPosition {
    int step;
    bool noteOff;
};

// With length 16, e = 35 gives r = 3: step 1, its note-off.
StepPosition stepOf(int64_t e, int length) {
    const int64_t r = e % (2 * int64_t{length});
    return {static_cast<int>(r / 2), r % 2 == 1};
}

// Judged by the byte's value, not by single bits: 5 gives 24, 9 gives 0, and any value of 12 or
// more gives 12.
int octaveOffset(uint8_t flags) {
    if (flags >= 12) return 12;  // up and down both set
    if (flags >= 8) return 0;    // octave down
    if (flags >= 4) return 24;   // octave up
    return 12;
}

}  // namespace

int MIDI_Step_Note(int baseNum, const RebirthRecord& step) {
    // Summed in 64 bits before clamping; base 36, note byte 5 and no flags give 36 + 5 + 12 = 53.
    return toMidi(int64_t{baseNum} + step[0] + octaveOffset(step[2]));
}

int MIDI_Step_Velocity(int noteVelocity, const RebirthRecord& step) {
    // Bit 0 of the fourth byte marks a rest.
    return (step[3] & 1) != 0 ? 0 : toMidi(noteVelocity);
}

BassLineSteps convertBassLinePattern(const RebirthBassLinePattern& pattern, int baseNum,
                                     int noteVelocity) {
    BassLineSteps steps;
    for (int s = 0; s < kRebirthSteps; ++s) {
        const RebirthRecord& record = pattern.step[static_cast<std::size_t>(s)];
        steps.note[static_cast<std::size_t>(s)] =
            static_cast<uint8_t>(MIDI_Step_Note(baseNum, record));
        steps.velocity[static_cast<std::size_t>(s)] =
            static_cast<uint8_t>(MIDI_Step_Velocity(noteVelocity, record));
    }
    // Held to 1..16, which stepOf needs to wrap event numbers.
    steps.length = std::clamp(pattern.length, 1, kRebirthSteps);
    return steps;
}

StepMidiEvent MIDI_Get_Step(const BassLineSteps& steps, int64_t e, int64_t time, int channel) {
    const StepPosition at = stepOf(e, steps.length);
    const auto s = static_cast<std::size_t>(at.step);
    // Both events carry the step's velocity; the note-off's delta is the fixed note length, not
    // `time`.
    return {.time = at.noteOff ? kStepNoteLength : time,
            .status = statusOn(at.noteOff ? kNoteOff : kNoteOn, channel),
            .data1 = steps.note[s],
            .data2 = steps.velocity[s]};
}

DrumSteps convertDrumPattern(const RebirthDrumPattern& pattern) {
    DrumSteps steps;
    for (int i = 0; i < kDrumInstruments; ++i) {
        const RebirthRecord& row =
            pattern.row[static_cast<std::size_t>(kDrumVoices[static_cast<std::size_t>(i)].row)];
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < 4; ++j) {
                // Byte k of the row holds steps 4k to 4k+3 in bits 6, 4, 2 and 0, so a first byte
                // of 0x40 sets step 0 only. Both instruments of a pair get the same hits.
                steps.hit[static_cast<std::size_t>(i)][static_cast<std::size_t>(4 * k + j)] =
                    (row[static_cast<std::size_t>(k)] >> (6 - 2 * j) & 1) != 0;
            }
        }
    }
    steps.length = std::clamp(pattern.length, 1, kRebirthSteps);
    return steps;
}

int MIDI_Scale_Level(int level) {
    // 127 gives 12700 / 128, truncated to 99.
    return toMidi(int64_t{toMidi(level)} * 100 / 128);
}

int MIDI_808_Velocity(const DrumLevels& levels, int instrument, bool accented) {
    int64_t velocity = MIDI_Scale_Level(levels.velocity[static_cast<std::size_t>(instrument)]);
    if (accented) {
        // Accent 127: 3556 / 128 is 27 remainder 100, rounded up to 28, so 99 + 28 reaches 127.
        // Accent 16: 448 / 128 is 3 remainder 64, a half on an odd share, so 4.
        const int64_t scaled = int64_t{toMidi(levels.velocity[kDrumAC])} * 28;
        int64_t share = scaled / 128;
        const int64_t rest = scaled % 128;
        if (rest > 64 || (rest == 64 && share % 2 == 1)) ++share;
        velocity += share;
    }
    return toMidi(velocity);
}

std::optional<StepMidiEvent> MIDI_808_Get_Step(const DrumSteps& steps, const DrumLevels& levels,
                                               int64_t e, int instrument, int channel) {
    if (instrument == kDrumAC) return std::nullopt;
    const StepPosition at = stepOf(e, steps.length);
    const auto s = static_cast<std::size_t>(at.step);
    if (!steps.hit[static_cast<std::size_t>(instrument)][s]) return std::nullopt;
    const DrumVoice& voice = kDrumVoices[static_cast<std::size_t>(instrument)];
    // With every switch off by default, LT, MT, HT, RS and CP sound until the song turns their
    // switch on.
    if (voice.pairSwitch != kAlways &&
        levels.on[static_cast<std::size_t>(voice.pairSwitch)] != voice.whenOn) {
        return std::nullopt;
    }
    // Drum events carry no delta; the note-off repeats the note-on's velocity, accent included.
    return StepMidiEvent{.time = 0,
                         .status = statusOn(at.noteOff ? kNoteOff : kNoteOn, channel),
                         .data1 = voice.note,
                         .data2 = MIDI_808_Velocity(levels, instrument, steps.hit[kDrumAC][s])};
}

}  // namespace kelmora
