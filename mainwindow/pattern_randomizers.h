#pragma once

#include "core/core.h"

namespace kelmora {

enum class PatternRandomizer { Pitch, NotesRests, Octaves, Accents };

// Tools > Randomize Pitch, Notes/Rests, Octaves and Accents on the edited module's current
// pattern. The 109 has no octaves: Octaves then only marks the document changed.
void randomizePattern(Core& core, PatternRandomizer which);

}  // namespace kelmora
