#pragma once

#include <array>

#include "rebirth_bytes.h"
#include "rebirth_song.h"

// The pattern half of a ReBirth file: step and row records and the pattern lengths, stored as
// 7-bit data with a carrier byte at every offset that is 6 modulo 8.

namespace kelmora {

// Bass-line unit 0 or 1: its 32 patterns with their lengths, and its knob settings.
RebirthBassLineUnit readBassLineUnit(const RebirthBytes& file, int unit);
// The drum section's 32 patterns with their lengths.
std::array<RebirthDrumPattern, kRebirthPatterns> readDrumPatterns(const RebirthBytes& file);

}  // namespace kelmora
