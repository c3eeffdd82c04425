#pragma once

#include <cstdint>

#include "core.h"
#include "engine_messages.h"

namespace kelmora {

// Copies one stored pattern of module m (from perfRecord) into the engine.
void sendPattToEngine(Core& core, int m, int bank, int patt);
// Copies all 96 stored patterns into the engine, bank by bank.
void sendAllPattsToEngine(Core& core);

// Gives module m the song's bank and pattern of the bar of song step t, as its current pattern
// and its current bar.
void sendSongBarToEngine(Core& core, int m, int32_t t);

// Handles one notification of the engine, on the window thread, in the order posted.
// Step messages count only when they come from the clock run now live: one posted before a stop
// or a restart and handled after it moves nothing. Pattern messages report what the engine holds
// whatever their run, so they are always taken; those naming a bank outside 0..3 or a pattern
// outside 0..7 are ignored.
void engineWindowProc(Core& core, const EngineMessage& message);

// The length of a 16th step in ms at `tempo` BPM, (60000 \ tempo) \ 4; a tempo below 1 counts
// as 1.
int16_t stepInterval(int16_t tempo);

// ms = length of a 16th step: starts the engine clock (loading the current patterns, in song
// mode those of the bar of songTick, from its first step) or re-times it when it runs. 0 stops
// it. The engine is given the tempo itself as well, so that it does not follow the rounded
// period.
void setPlayTimer(Core& core, int16_t ms);

}  // namespace kelmora
