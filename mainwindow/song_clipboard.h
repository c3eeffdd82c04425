#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/core.h"

// Edit > Copy and Paste in song mode: a run of bars of the edited module, from the current bar
// on, with its knob automation if asked for.

namespace kelmora {

// The Copy Pattern dialog's caption for the edited module: "Copy Pattern [103B]".
std::string copyPatternCaption(int editSel);
// "[ Starting at Bar: 3  ]" for the bar of song step `songTick`, counted from 1.
std::string startingAtBarText(int32_t songTick);
// The dialog's OK: copies `countText` bars (brought within the song) into the song copy buffer
// and offers Paste. Returns the status line to show, or nullopt when the count is no number
// (nothing changed).
std::optional<std::string> copySongBars(Core& core, std::string_view countText, bool withKnobs);
// Writes the buffer from the current bar on into the edited module, up to the song's end.
void pasteSongBars(Core& core);

}  // namespace kelmora
