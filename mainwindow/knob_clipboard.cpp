/*
 * Copies the edited module's knob automation for the current bar into a one-bar buffer in the
 * session, and writes it back. Copy records whether the bar came from a 103 module (editSel 0 or
 * 1) and marks the buffer full. Paste does nothing until then, or when the kinds differ; otherwise
 * it writes every step and then calls locateKnobs.
 */
#include "knob_clipboard.h"

#include "core/knob_automation.h"
#include "core/module_state.h"

namespace kelmora {

void copyBarKnobs(Core& core) {
    Session& s = core.session;
    const int m = s.editSel;
    const ModuleKnobs knobs = moduleKnobs(m);
    // This is the first song step of the current bar. For example, bar 2 starts at step 2 ×
    // kStepsPerBar.
    const int32_t first = kStepsPerBar * barOf(s.song.songTick);
    s.knobClip.bKnobClipIs103 = m < 2;
    for (int step = 0; step < kStepsPerBar; ++step) {
        for (int l = 0; l < knobs.count; ++l) {
            s.knobClip.knobClip[step][l] =
                s.automation.knobAutomation.at(first + step, knobs.first + l);
        }
    }
    s.knobClip.bKnobClipFull = true;
    core.mainWindow.setPasteKnobsEnabled(true);
}

void pasteBarKnobs(Core& core) {
    Session& s = core.session;
    const int m = s.editSel;
    // The untouched buffer is a bar of zeros: pasted, it would silence the bar.
    if (!s.knobClip.bKnobClipFull || (m < 2) != s.knobClip.bKnobClipIs103) return;
    s.bDirty = true;
    const ModuleKnobs knobs = moduleKnobs(m);
    const int32_t first = kStepsPerBar * barOf(s.song.songTick);
    for (int step = 0; step < kStepsPerBar; ++step) {
        for (int l = 0; l < knobs.count; ++l) {
            // Only the edited module's knobs are touched, from knobs.first on. The buffer's column
            // l maps to automation column knobs.first + l.
            s.automation.knobAutomation.at(first + step, knobs.first + l) =
                s.knobClip.knobClip[step][l];
        }
    }
    locateKnobs(core);
}

}  // namespace kelmora
