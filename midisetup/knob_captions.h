#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/core.h"

// What the caption editor shows and stores.

namespace kelmora {

using KnobCaptions = std::array<std::string, kKnobs>;

// A caption "labels.cfg" reads back as typed: it holds no double quote and no line end.
bool captionAllowed(std::string_view caption);

KnobCaptions defaultKnobCaptions();

// OK: each caption stored and shown under its knob, then the configuration files written.
void storeKnobCaptions(Core& core, const KnobCaptions& captions);

}  // namespace kelmora
