#pragma once

#include "core/core.h"

// Edit > Copy Knobs and Paste Knobs (song mode): the edited module's knob automation of the
// current bar, into and out of a one-bar buffer.

namespace kelmora {

// Also offers Paste Knobs.
void copyBarKnobs(Core& core);
// Before any Copy Knobs, or with a bar of the other module kind, pastes nothing and leaves the
// document unchanged.
void pasteBarKnobs(Core& core);

}  // namespace kelmora
