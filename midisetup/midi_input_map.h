#pragma once

#include <array>
#include <string>

#include "core/core.h"

// What the Midi Input dialog shows and what its OK stores, and the input filter that follows it.

namespace kelmora {

// The texts of the dialog's boxes.
struct MidiInputBoxes {
    std::array<std::string, kKnobs> newMapping;  // incoming controller that moves each knob
    std::string chan;                            // control channel 1..16
    std::array<std::string, 2> pOff;             // Select Base, Step Base
    std::string pTriggChan;                      // phrase channel 1..16
};

inline constexpr const char* kDuplicateControllers = "Duplicate Controller assignments not allowed";

// The stored values as the dialog opens on them; a knob that several controllers move shows the
// highest of them, one that none moves "0".
MidiInputBoxes midiInputBoxes(const MidiConfig& c);

enum class MidiInputResult { Stored, DuplicateController };

// OK: each knob box becomes a controller 0..127 (a box that is not a number gets its controller
// back) and the controller map is rebuilt from the boxes; the channels and bases are limited and
// stored (a box that does not begin with a number keeps its stored value); the input filter moves
// from the old channels to the new ones; the configuration files are written. When two knob boxes
// name the same controller, nothing is stored or written and the filter is as before.
MidiInputResult storeMidiInputBoxes(Core& core, MidiInputBoxes& boxes);

}  // namespace kelmora
