#pragma once

#include "core.h"

// A tick's screen updates give way once the tick's own time reaches the draw budget, so that a
// slow redraw never delays the musical work of the next step. A knob redraw given up this way
// stays pending until a later tick has time for it or playback stops, so no knob stays stale.

namespace kelmora {

// True when a screen update may happen now: outside a tick always, inside one while the
// stopwatch reads less than drawBudget. Ask afresh before each update.
bool withinDrawBudget(Core& core);
// Redraws knob k from its value without sending it, or keeps the redraw pending.
void drawKnob(Core& core, int k);
// Does knob k's pending redraw when the budget allows.
void drawPendingKnob(Core& core, int k);
// Does every pending knob redraw. Whatever ends playback calls it once the clock has stopped:
// StopPlay, and the play button where it stops pattern-mode playback itself.
void redrawPendingKnobs(Core& core);

}  // namespace kelmora
