#pragma once

#include "core/core.h"

// The Edit menu's operations on the edited module's current pattern. The panel's keys for the
// same operations call these too.

namespace kelmora {

// Each marks the document changed, even when the pattern stays as it was (a loop point already
// at its limit), then hands over to the panel's operation.
void transposeEdited(Core& core, int delta);
void moveEdited(Core& core, int direction);
void loopEdited(Core& core, int delta);

// The program of the edited bass-line pattern moved by delta, held within -1 (none) ..127,
// shown and sent to the engine. Nothing in song mode or with the 109 being edited.
void patchEdited(Core& core, int delta);

}  // namespace kelmora
