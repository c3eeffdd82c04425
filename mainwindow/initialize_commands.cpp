/*
 * Resets the edited pattern or the whole song, or rewrites the current song bar from the
 * pattern-mode record; each of these marks the document changed. clearPattern and
 * initializePatternOrSong share resetPattern, which differs only in whether bass-line steps play
 * and drum notes are restored. The edited pattern goes to the engine before the panel redraws it.
 */
#include "initialize_commands.h"

#include "core/defaults.h"
#include "core/engine_link.h"
#include "core/module_state.h"
#include "core/song_position.h"

namespace kelmora {
namespace {

void resetPattern(Core& core, bool notesOn) {
    Session& s = core.session;
    s.bDirty = true;
    core.panel.clearStepInc();
    const int m = s.editSel;
    const PatternChoice current = currentChoice(s.perfRecord, m);
    const int index = patternIndex(current.bank, current.patt);
    // editSel 0 and 1 select the two Pattern103 modules; any other value takes the 109 record.
    if (m < 2) {
        Pattern103& p = s.perfRecord.m103[m].pattern[index];
        for (Step103& step : p.step) {
            step.noteOn = notesOn ? kTrue : kFalse;
            step.note = 0;
            step.accent = step.up = step.down = kFalse;
        }
        p.loopPoint = kSteps - 1;
    } else {
        Pattern109& p = s.perfRecord.m109.pattern[index];
        // All voices' on flags go to 0 for every step, whatever notesOn is, so the drum pattern is
        // silent after either reset.
        for (Step109& step : p.step) step.bOn.fill(0);
        p.loopPoint = kSteps - 1;
        // Initialising restores the voices' notes; the accent lane keeps its own.
        if (notesOn) {
            for (int v = 0; v < kDrumVoices; ++v) p.drumNote[v] = s.midiConfig.drumNoteDefault[v];
        }
    }
    sendPattToEngine(core, m, current.bank, current.patt);
    if (m < 2) {
        core.panel.refresh103Patt(m);
    } else {
        core.panel.refresh109Patt(s.perfRecord.m109.selDrum);
    }
}

void initializeSong(Core& core) {
    Session& s = core.session;
    s.bDirty = true;
    core.panel.clearStepInc();
    // Every bar takes its patterns from editSnapshot, not from perfRecord.
    fillSongFromRecord(s, s.editSnapshot);
    std::array<int16_t, kKnobs> defaults{};
    for (int k = 0; k < kKnobs; ++k) defaults[k] = defaultKnobValue(k);
    initKnobAutomation(s.automation.knobAutomation, defaults);
    showChangedSongAtPosition(core);
    core.panel.refreshAll();
}

}  // namespace

void clearPattern(Core& core) {
    resetPattern(core, false);
}

void initializePatternOrSong(Core& core) {
    if (core.session.bSongMode) {
        initializeSong(core);
    } else {
        resetPattern(core, true);
    }
}

void initBarFromEditMode(Core& core) {
    Session& s = core.session;
    if (!s.bSongMode) return;
    const int bar = barOf(s.song.songTick);
    // Bar b covers the steps from kStepsPerBar*b up to, but not including, kStepsPerBar*(b+1);
    // each of these steps gets the snapshot's knob values.
    for (int step = kStepsPerBar * bar; step < kStepsPerBar * (bar + 1); ++step) {
        for (int k = 0; k < kKnobs; ++k) {
            s.automation.knobAutomation.at(step, k) =
                static_cast<uint8_t>(s.editSnapshot.knobValue[k]);
        }
    }
    for (int m = 0; m < kModules; ++m) {
        const PatternChoice chosen = currentChoice(s.editSnapshot, m);
        SongCell& cell = s.song.songTable[m][bar];
        cell.bank = chosen.bank;
        cell.patt = chosen.patt;
    }
    songFwd(core, 0, true, false);
    core.panel.refreshAll();
}

}  // namespace kelmora
