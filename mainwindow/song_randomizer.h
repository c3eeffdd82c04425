#pragma once

#include <array>
#include <string_view>

#include "core/core.h"

// Tools > Randomize Song: random banks and patterns for the ticked modules over a number of bars
// from the current bar on.

namespace kelmora {

// False when `countText` is no number: nothing changes. Otherwise the count is brought within
// the song (a fraction counts its whole bars), each ticked module draws a bank and then a
// pattern per bar, the document is marked changed and the song position brought up to date.
bool randomizeSong(Core& core, std::string_view countText,
                   const std::array<bool, kModules>& ticked);

}  // namespace kelmora
