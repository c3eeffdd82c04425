/*
 * Implements pattern-mode Copy and Paste over session state. beginCopy runs first: in pattern mode
 * it marks the buffer filled and enables Paste. copyPattern then stores the edited module's
 * current pattern in clip103 or clip109, with its knob values in clipKnobs and the kind in
 * bClipIs109. pasteClipboard sends song mode to pasteSongBars. Otherwise pastePattern writes the
 * buffer over the current pattern, sends it to the engine, and refreshes the pattern and knob
 * displays.
 */
#include "pattern_clipboard.h"

#include "core/engine_link.h"
#include "core/module_state.h"
#include "song_clipboard.h"

namespace kelmora {
namespace {

// Indexed by editSel: 0 and 1 are the two 103 modules, 2 is the 109.
constexpr const char* kModuleNames[kModules] = {"103A", "103B", "109"};

void pastePattern(Core& core) {
    Session& s = core.session;
    const int m = s.editSel;
    // Since m == 2 is the 109, a 103 buffer never lands in the 109, and the 109 buffer never lands
    // in a 103.
    if (s.bClipEmpty || (m == 2) != s.bClipIs109) return;
    s.bDirty = true;
    const PatternChoice current = currentChoice(s.perfRecord, m);
    const int index = patternIndex(current.bank, current.patt);
    if (m < 2) {
        s.perfRecord.m103[m].pattern[index] = s.clip103;
    } else {
        s.perfRecord.m109.pattern[index] = s.clip109;
    }
    // Sends the overwritten bank/pattern slot to the engine, so playback uses the pasted notes.
    sendPattToEngine(core, m, current.bank, current.patt);
    if (m < 2) {
        core.panel.refresh103Patt(m);
    } else {
        core.panel.refresh109Patt(s.perfRecord.m109.selDrum);
    }
    const ModuleKnobs knobs = moduleKnobs(m);
    // Knob values are restored with the pattern. clipKnobs counts from 0, while knobValue counts
    // from the module's first knob.
    for (int i = 0; i < knobs.count; ++i) {
        s.perfRecord.knobValue[knobs.first + i] = s.clipKnobs[i];
        core.panel.refreshKnob(knobs.first + i);
    }
}

}  // namespace

bool beginCopy(Core& core) {
    Session& s = core.session;
    core.panel.clearStepInc();
    // In song mode Paste is offered once the Copy Pattern dialog has copied bars; the pattern
    // buffer, never filled by it, stays as it was.
    if (s.bSongMode) return true;
    s.bClipEmpty = false;
    core.mainWindow.setPasteEnabled(true);
    return false;
}

std::string copyPattern(Core& core) {
    Session& s = core.session;
    const int m = s.editSel;
    const PatternChoice current = currentChoice(s.perfRecord, m);
    const int index = patternIndex(current.bank, current.patt);
    s.bClipIs109 = m == 2;
    if (m < 2) {
        s.clip103 = s.perfRecord.m103[m].pattern[index];
    } else {
        s.clip109 = s.perfRecord.m109.pattern[index];
    }
    const ModuleKnobs knobs = moduleKnobs(m);
    for (int i = 0; i < knobs.count; ++i) {
        s.clipKnobs[i] = static_cast<uint8_t>(s.perfRecord.knobValue[knobs.first + i]);
    }
    return std::string("COPY: Module ") + kModuleNames[m] + " ( current pattern and knobs ).";
}

void pasteClipboard(Core& core) {
    core.panel.clearStepInc();
    if (core.session.bSongMode) {
        pasteSongBars(core);
    } else {
        pastePattern(core);
    }
}

}  // namespace kelmora
