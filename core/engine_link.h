#pragma once

#include <cstdint>

#include "core.h"

namespace kelmora {

// Copies one stored pattern of module m (from perfRecord) into the engine.
void sendPattToEngine(Core& core, int m, int bank, int patt);

}  // namespace kelmora
