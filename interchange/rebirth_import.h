#pragma once

#include <array>

#include "core/core.h"
#include "rebirth_song.h"

// A decoded ReBirth file brought into the document. Each operation works from the decoded file
// alone, so a file that failed to decode never reaches it.

namespace kelmora {

// The 32 patterns of both bass-line units and of the drum section into those of 103A, 103B and
// the 109, the tempo (a tempo of 0 leaves it) and the bass-line knobs; then the panel shows them.
// The engine's copies of the patterns are stale until the caller re-sends them.
void importRebirthPatterns(Core& core, const RebirthSong& song);

// Every bar of the song and the whole knob automation from song tracks 0..2: pattern changes
// become bars, knob moves become automation. Bars before a module's first change play bank 0,
// pattern 0; steps before a knob's first move, and knobs never moved, keep the knob's value.
// Nothing is shown or sent.
void importRebirthSong(Session& s, const std::array<SongTrack, kRebirthTracks>& tracks);

}  // namespace kelmora
