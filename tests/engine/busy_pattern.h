#pragma once

#include "core/engine.h"

namespace kelmora::test {

// Pattern 0 of bank 0 in every module: a note on every step of both bass-line modules, with
// accents and octave jumps, and hits of four drum voices on every step.
void loadBusyPattern(Engine& engine);

}  // namespace kelmora::test
