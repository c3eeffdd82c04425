#pragma once

#include "core/core.h"

// Tools > Clear Pattern, Initialize Pattern / Initialize Song and Initialize Bar from Edit Mode.
// (Initialize Song from Edit Mode: song_from_edit_mode.h.)

namespace kelmora {

// The edited module's current pattern: every step a rest, loop point 15; the program and the
// 109's voice notes stay.
void clearPattern(Core& core);
// Pattern mode: every step of the edited module's current pattern plays (the base note for a
// bass line, nothing for the 109, whose voices 0..6 take their default notes), loop point 15.
// Song mode: every bar takes the pattern-mode record's current patterns and the automation the
// knobs' built-in values; the song position stays, and the panel shows the new song there.
void initializePatternOrSong(Core& core);
// Song mode only: the current bar takes the pattern-mode record's patterns and knob values.
void initBarFromEditMode(Core& core);

}  // namespace kelmora
