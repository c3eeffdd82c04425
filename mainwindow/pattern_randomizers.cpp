/*
 * Marks the document changed, clears the step increment, then hands the chosen randomizer to the
 * panel for the edited module. Octaves reaches the panel only for the two 103 modules (editSel 0
 * or 1).
 */
#include "pattern_randomizers.h"

namespace kelmora {

void randomizePattern(Core& core, PatternRandomizer which) {
    core.session.bDirty = true;
    core.panel.clearStepInc();
    const int m = core.session.editSel;
    switch (which) {
        case PatternRandomizer::Pitch:
            core.panel.randPitch(m);
            break;
        case PatternRandomizer::NotesRests:
            core.panel.RandNote(m);
            break;
        case PatternRandomizer::Octaves:
            if (m < 2) core.panel.randoctave(m);
            break;
        case PatternRandomizer::Accents:
            core.panel.randAccent(m);
            break;
    }
}

}  // namespace kelmora
