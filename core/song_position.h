#pragma once

#include <cstdint>

#include "core.h"

// Giving a document its song, and moving the song position with the clock stopped: each move
// brings the modules, knobs, readouts and the engine's positions in line with the song.

namespace kelmora {

// Song mode and recording off, position 0, held knobs released, copy state cleared.
void initSongVars(Session& s);
// Every bar plays each module's current pattern in `record`, every step of the automation
// holds the record's knob values.
void fillSongFromRecord(Session& s, const PerfRecord& record);
// initSongVars, then a song made of the live state (fillSongFromRecord of perfRecord).
void initSong(Session& s);
// Moves by count bars (to a bar's first step) or count steps, stopping at the song's ends.
// Recording ends unless keepRecording.
void songFwd(Core& core, int32_t count, bool byBars, bool keepRecording);
void songRwd(Core& core, int32_t count, bool byBars, bool keepRecording);
// At the first step of the bar of song step t, module m takes the bar's bank and pattern as
// current and next, a choice recorded while playing being carried on into the next bar first.
// True when that changed the module's pattern.
bool takeSongBar(Session& s, int m, int32_t t);
// After a single-step move onto a bar's first step: takes the bar's patterns, carrying a
// recorded choice on into the next bar while recording and playing.
void songBarChange(Core& core);
// After the song changed under the position: each module takes the bar at the position as its
// current and next pattern, shown with its digits, and each knob its automation value, redrawn
// and sent. The position, the engine's patterns and song recording stay.
void showSongAtPosition(Core& core);
// Back to the start of the song, recording ended; shows the bar readout and each module's
// pattern digits, and tells the engine only the position.
void songReset(Core& core);
// Song recording, if armed, ends, and the panel shows it ended.
void endSongRecording(Core& core);

}  // namespace kelmora
