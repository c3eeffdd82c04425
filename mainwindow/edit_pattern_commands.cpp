/*
 * Marks the document changed, then hands the Edit menu's pattern operations on the edited module
 * to the panel; patchEdited alone edits the record itself, clamps the value and sends it to both
 * the panel and the engine.
 */
#include "edit_pattern_commands.h"

#include <algorithm>

namespace kelmora {

void transposeEdited(Core& core, int delta) {
    core.session.bDirty = true;
    core.panel.transposePatt(core.session.editSel, delta);
}

void moveEdited(Core& core, int direction) {
    core.session.bDirty = true;
    core.panel.editMovePatt(core.session.editSel, direction);
}

void loopEdited(Core& core, int delta) {
    core.session.bDirty = true;
    core.panel.editLoop(core.session.editSel, delta);
}

void patchEdited(Core& core, int delta) {
    Session& s = core.session;
    if (s.bSongMode || s.editSel < 0 || s.editSel > 1) return;
    s.bDirty = true;
    const int m = s.editSel;
    Module103& module = s.perfRecord.m103[m];
    int16_t& patch = module.pattern[patternIndex(module.currBank, module.currPatt)].patch;
    // The sum is clamped as an int, so a step past either end stays at the end: 127 + 1 gives 127,
    // and -1 - 1 gives -1.
    patch = static_cast<int16_t>(std::clamp(patch + delta, -1, 127));
    core.panel.refresh103Patt(m);
    core.engine.Set103Patch32(m, module.currBank, module.currPatt, patch);
}

}  // namespace kelmora
