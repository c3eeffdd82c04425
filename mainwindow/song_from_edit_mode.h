#pragma once

#include "core/core.h"

namespace kelmora {

// Tools > Initialize Song from Edit Mode, also part of File > New: every bar plays each
// module's current pattern of the pattern-mode record (editSnapshot), every step of the knob
// automation holds its knob values; then the song starts over from its first step.
void initSongFromEditMode(Core& core);

}  // namespace kelmora
