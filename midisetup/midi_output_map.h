#pragma once

#include <array>
#include <string>

#include "core/core.h"

// What the Midi Output dialog shows and what its OK stores and sends.

namespace kelmora {

// The texts of the dialog's boxes.
struct MidiOutputBoxes {
    std::array<std::string, kKnobs> newMapping;    // controller number sent by each knob
    std::array<std::string, kDrumVoices> noteNum;  // default note of each 109 voice
    std::array<std::string, kModules> chan;        // output channel 1..16 of each module
    std::array<std::string, 2> offset;             // base note of 103A, 103B
    std::array<std::string, 2> vel;                // note velocity of 103A, 103B
};

// The stored values as the dialog opens on them.
MidiOutputBoxes midiOutputBoxes(const MidiConfig& c);

// OK: every box limited to its range (the box showing the limit used) and stored, controllers,
// channels, base notes and velocities sent to the engine, the configuration files written. A
// controller box that is not a number as a whole, and any other box that does not begin with a
// number, gets back its stored value.
void storeMidiOutputBoxes(Core& core, MidiOutputBoxes& boxes);

}  // namespace kelmora
