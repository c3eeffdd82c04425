#pragma once

#include <array>
#include <cstdint>

#include "core/perf_record.h"
#include "tick_output.h"

// One 16th step of one module turned into MIDI, exactly as the song export writes it: the engine
// core calls these in the export's order so that live playback sends what the export writes. The
// program's own step renderer (direct_step_renderer.h) plays its steps by the same rules.

namespace kelmora {

// Where and how a bass-line module plays.
struct BassOutput {
    uint8_t channel = 0;
    uint8_t velocity = 100;
    uint8_t baseNote = 36;
};

// A bass-line module's note in flight and the program it last sent (-1 = none yet).
struct BassVoice {
    bool sounding = false;
    uint8_t note = 0;
    int16_t lastPatch = -1;
};

// The drum voices 0..6: the note of each one's last hit and whether it still sounds.
struct DrumVoices {
    std::array<bool, kDrumVoices> sounding{};
    std::array<uint8_t, kDrumVoices> lastNote{};
};

// base note + note, 12 up with `up`, 12 down with `down` (both cancel out).
int bassPitch(const Step103& step, int baseNote);

// Ends the module's note if one sounds (a note-on with velocity 0).
void endBassNote(BassVoice& voice, const BassOutput& output, PortMessages& out);

// At a pattern's first step: a program change when the pattern has one other than the last sent.
// Returns true when it was sent; the module's knobs are then due again.
bool startBassPattern(const Pattern103& pattern, const BassOutput& output, BassVoice& voice,
                      PortMessages& out);

// The step's note: velocity = `accentLevel` (the module's Accent knob) on an accented step, else
// the module's velocity; an Accent knob at 0 means no accent. A rest or a velocity of 0 plays
// nothing. The note ends at the next step. A note whose pitch falls
// outside 0..127 cannot be played: nothing is sent and the result is false.
bool playBassStep(const Step103& step, const BassOutput& output, int accentLevel, BassVoice& voice,
                  PortMessages& out);

// The drum step `s` of `pattern` on `channel`. `levels` are knobs 12..19: the voice levels and, at
// index 7, the accent level that an accented step plays every hit with; an accent level of 0
// means no accent. At step 0 every voice still sounding ends first; each hit ends the voice's
// previous note before its own.
void playDrumStep(const Pattern109& pattern, int s, int channel,
                  const std::array<uint8_t, kDrumLanes>& levels, DrumVoices& voices,
                  PortMessages& out);

// Ends every drum voice that still sounds.
void endDrumNotes(DrumVoices& voices, int channel, PortMessages& out);

}  // namespace kelmora
