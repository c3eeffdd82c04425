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
// What a module's record holds as its next pattern once it shows the song's bar at the position.
enum class QueuedPattern {
    Kept,     // a move or a paste changes what plays now, not what was queued before it
    Current,  // a new song, or its start: nothing queued for an earlier song survives
    NextBar,  // song mode begins: the record queues the bar after the position, as its digits show
};
// Whether the module's step inside its pattern is brought to the position as well.
enum class ModuleStep {
    Kept,        // the engine's, which goes on from where it is
    AtPosition,  // where the song has the module at the position, with the clock stopped
};
// Module m shows the song at the position: the bar's bank and pattern become its current
// pattern, `queued` its next, and its digits show that bar and the bar after it. With
// ModuleStep::AtPosition its step follows, shown on its step lamps with its loop readout (and
// the 109's lane) and told to the engine. The knobs are the caller's business.
void showSongAtPosition(Core& core, int m, QueuedPattern queued, ModuleStep step);
// After the song changed under the position: each knob takes its automation value there,
// redrawn and sent, and every module its bar with nothing queued. The position, the engine's
// patterns and song recording stay.
void showChangedSongAtPosition(Core& core);
// Back to the start of the song, recording ended; shows the bar readout, each module's pattern
// digits and, with the clock stopped, its step. The engine hears the position and those steps.
void songReset(Core& core);
// Song recording, if armed, ends, and the panel shows it ended.
void endSongRecording(Core& core);

}  // namespace kelmora
