/*
 * Routes knob redraws through a per-knob pending flag: drawKnob sets it, and drawPendingKnob
 * clears it only after a redraw the budget allowed, so a refused one waits for redrawPendingKnobs.
 */
#include "draw_budget.h"

namespace kelmora {

bool withinDrawBudget(Core& core) {
    const Session& s = core.session;
    return !s.bClockUsed || core.pump.stopWatch().Elapsed() < s.drawBudget;
}

void drawKnob(Core& core, int k) {
    core.session.knobRedrawPending[k] = true;
    drawPendingKnob(core, k);
}

void drawPendingKnob(Core& core, int k) {
    bool& pending = core.session.knobRedrawPending[k];
    if (pending && withinDrawBudget(core)) {
        core.panel.refreshKnobGfx(k);
        pending = false;
    }
}

void redrawPendingKnobs(Core& core) {
    for (int k = 0; k < kKnobs; ++k) drawPendingKnob(core, k);
}

}  // namespace kelmora
