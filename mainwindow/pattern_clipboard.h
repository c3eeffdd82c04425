#pragma once

#include <string>

#include "core/core.h"

// Edit > Copy and Edit > Paste: one pattern with its module's knobs in pattern mode, bars of the
// song in song mode (song_clipboard.h). The two bass-line modules share one kind; the 109 is
// the other.

namespace kelmora {

// Copy's steps for both modes. In pattern mode the pattern buffer counts as filled and Paste is
// offered. True when song mode is on: the caller then shows the Copy Pattern dialog instead of
// copying a pattern, and the pattern buffer stays as it was.
bool beginCopy(Core& core);
// Copies the edited module's current pattern and knobs; returns the status line to show (and
// to keep for pattern mode).
std::string copyPattern(Core& core);
// Edit > Paste in either mode. In pattern mode nothing is pasted before a pattern was copied, nor
// a pattern of the other kind.
void pasteClipboard(Core& core);

}  // namespace kelmora
