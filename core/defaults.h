#pragma once

#include "core.h"

// The built-in defaults and the start-up sequence that establishes them.

namespace kelmora {

// A knob's built-in value: 0 for the bass-line knobs, 100 for the drum levels.
constexpr int16_t defaultKnobValue(int k) {
    return k < 12 ? 0 : 100;
}

// A knob's built-in caption.
const char* defaultKnobLabel(int k);

// Resets the performance record and most of the configuration, and mirrors them into the engine.
void init309(Core& core);
// The default computer-keyboard map: 1..8 select 103A's patterns, Q..I 103B's, A..K the 109's.
void ClearKeyMap(MidiConfig& config);
void ClearCopyBuffer(Core& core);
// Start-up: key map, defaults, configuration files, knob captions, copy buffer.
void loadPanel(Core& core);

}  // namespace kelmora
