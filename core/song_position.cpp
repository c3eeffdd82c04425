/*
 * Keeps the song position, songTick, and everything that depends on it in step: the modules'
 * current and queued patterns, their steps inside those patterns, the knob values, the panel
 * readouts, and the engine's song and module ticks. Both kinds of move go through songMove. It
 * clamps the target, ends recording unless told not to, sets the position, then redraws each
 * module through showSongAtPosition. songBarChange makes the lighter update at a bar's start
 * through takeSongBar and leaves the steps to the engine.
 */
#include "song_position.h"

#include <algorithm>
#include <string>

#include "knob_automation.h"
#include "module_state.h"

namespace kelmora {
namespace {

// A step move shows the step within its bar: with kStepsPerBar = 16, t = 37 shows [6/16]. A bar
// move clears that readout.
void songMove(Core& core, int32_t target, bool byBars, bool keepRecording) {
    SongStore& song = core.session.song;
    if (byBars) core.panel.setMicroDisplay("");
    const int32_t t = std::clamp(target, 0, kSongSteps - 1);
    if (!byBars) core.panel.setMicroDisplay("[" + std::to_string(t % kStepsPerBar + 1) + "/16]");
    if (!keepRecording) endSongRecording(core);
    song.songTick = t;
    locateKnobs(core);
    // The clock is stopped for a move (the bar keys pause it), so the steps go with the position.
    for (int m = 0; m < kModules; ++m) {
        showSongAtPosition(core, m, QueuedPattern::Kept, ModuleStep::AtPosition);
    }
    core.panel.DisplaySongTime(barOf(t));
    core.engine.SetSongTick32(t);
}

}  // namespace

void initSongVars(Session& s) {
    SongStore& song = s.song;
    song.songTempo = s.perfRecord.tempo;
    s.bSongMode = false;
    song.bSongRec = false;
    s.automation.bKnobHeld.fill(false);
    song.barJumpExtra = 0;
    song.songTick = 0;
    song.bCopyFull = false;
    song.copyBars = 1;
}

void fillSongFromRecord(Session& s, const PerfRecord& record) {
    std::array<uint8_t, kModules> patt{};
    std::array<uint8_t, kModules> bank{};
    for (int m = 0; m < kModules; ++m) {
        const PatternChoice current = currentChoice(record, m);
        patt[m] = current.patt;
        bank[m] = current.bank;
    }
    s.song.fillSongBars(patt, bank);
    initKnobAutomation(s.automation.knobAutomation, record.knobValue);
}

void initSong(Session& s) {
    initSongVars(s);
    fillSongFromRecord(s, s.perfRecord);
}

void songFwd(Core& core, int32_t count, bool byBars, bool keepRecording) {
    const int32_t tick = core.session.song.songTick;
    // By bars, the target is the first step of the bar count bars on. With 16 steps a bar, tick 37
    // and count 1 give (2 + 1) * 16 = 48.
    const int32_t target = byBars ? (tick / kStepsPerBar + count) * kStepsPerBar : tick + count;
    songMove(core, target, byBars, keepRecording);
}

void songRwd(Core& core, int32_t count, bool byBars, bool keepRecording) {
    const int32_t tick = core.session.song.songTick;
    // By bars, the count runs from the current bar's first step, so tick 37 and count 1 give 16,
    // the previous bar's start, not 32. A target below 0 is clamped to 0 in songMove.
    const int32_t target = byBars ? (tick / kStepsPerBar - count) * kStepsPerBar : tick - count;
    songMove(core, target, byBars, keepRecording);
}

bool takeSongBar(Session& s, int m, int32_t t) {
    SongStore& song = s.song;
    const uint8_t patt = song.getSongPatt(m, t);
    const uint8_t bank = song.getSongBank(m, t);
    // When bBarChanged is set for the module while recording and playing, this bar's bank and
    // pattern are also written into the next bar, so the choice carries on.
    if (song.bBarChanged[m] && song.bSongRec && s.bPlaying) song.setNextSongBar(m, t, bank, patt);
    ModuleState state = moduleState(s.perfRecord, m);
    // An unchanged pattern returns false, so songBarChange skips that module's step reset and
    // redraw.
    if (state.currBank == bank && state.currPatt == patt) return false;
    state.currBank = state.nextBank = bank;
    state.currPatt = state.nextPatt = patt;
    return true;
}

void songBarChange(Core& core) {
    Session& s = core.session;
    SongStore& song = s.song;
    const int32_t t = song.songTick;
    // Only a bar's first step changes patterns: with 16 steps a bar, t = 48 goes on and t = 50
    // returns here.
    if (t % kStepsPerBar != 0) return;
    core.panel.DisplaySongTime(barOf(t));
    for (int m = 0; m < kModules; ++m) {
        if (!takeSongBar(s, m, t)) continue;
        s.stepLatch[m] = 0;
        // The move that reached the bar's first step has placed the steps already.
        showSongAtPosition(core, m, QueuedPattern::Current, ModuleStep::Kept);
    }
}

void showSongAtPosition(Core& core, int m, QueuedPattern queued, ModuleStep step) {
    Session& s = core.session;
    const SongStore& song = s.song;
    PerfRecord& r = s.perfRecord;
    const int32_t t = song.songTick;
    const PatternChoice next{song.getNextSongBank(m, t), song.getNextSongPatt(m, t)};
    ModuleState state = moduleState(r, m);
    state.currBank = song.getSongBank(m, t);
    state.currPatt = song.getSongPatt(m, t);
    // Kept leaves the module's queued pattern as it was.
    if (queued == QueuedPattern::Current) {
        state.nextBank = state.currBank;
        state.nextPatt = state.currPatt;
    } else if (queued == QueuedPattern::NextBar) {
        state.nextBank = next.bank;
        state.nextPatt = next.patt;
    }
    if (step == ModuleStep::AtPosition) {
        const int length = currentLength(r, m);
        s.moduleStep[m] = song.getModuleTick(m, t, length);
        // The lamp frame is offset by kSteps for the module being edited.
        core.panel.setLEDBarFrame(m, s.moduleStep[m] + (m == s.editSel ? kSteps : 0));
        core.panel.setLoopPt(m, length);
        // Module 2 is the 109, whose drum lane is redrawn for the pattern now current.
        if (m == 2) core.panel.refresh109Patt(r.m109.selDrum);
        core.engine.SetModuleTick32(m, s.moduleStep[m]);
    }
    core.panel.refreshCurrBankPatt(m);
    core.panel.setNextBankPatt(m, next.bank, next.patt);
}

void showChangedSongAtPosition(Core& core) {
    locateKnobs(core);
    // While the clock runs the engine plays its bar to the end and its step messages move the
    // steps; moving them here would jump what sounds.
    const ModuleStep step = core.session.bPlaying ? ModuleStep::Kept : ModuleStep::AtPosition;
    for (int m = 0; m < kModules; ++m) showSongAtPosition(core, m, QueuedPattern::Current, step);
}

void songReset(Core& core) {
    core.session.song.songTick = 0;
    core.engine.SetSongTick32(0);
    endSongRecording(core);
    showChangedSongAtPosition(core);
    core.panel.DisplaySongTime(0);
}

void endSongRecording(Core& core) {
    bool& recording = core.session.song.bSongRec;
    if (!recording) return;
    recording = false;
    core.panel.songRecordingEnded();
}

}  // namespace kelmora
