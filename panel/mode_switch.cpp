#include "core/engine_link.h"
#include "core/knob_automation.h"
#include "core/module_state.h"
#include "core/song_position.h"
#include "performance_panel.h"

// Switching between pattern mode and song mode. Song mode keeps the pattern-mode record aside
// and plays the song's state; leaving it brings the pattern-mode record back with the tempo in
// force.

namespace kelmora {
namespace {

using enum Control;

void setKnobsEnabled(PanelView& view, bool enabled) {
    for (int k = 0; k < kKnobs; ++k) view.setEnabled(knobSprite, k, enabled);
}

void setSongReadoutsEnabled(PanelView& view, bool enabled) {
    view.setEnabled(timeDisplay, 0, enabled);
    view.setEnabled(microDisplay, 0, enabled);
}

// No queued change survives a switch.
void dropQueuedPatterns(PerfRecord& r) {
    for (int m = 0; m < kModules; ++m) {
        const ModuleState state = moduleState(r, m);
        state.nextBank = state.currBank;
        state.nextPatt = state.currPatt;
    }
}

}  // namespace

void PerformancePanel::Check1_Click() {
    if (session_.bSongMode) {
        leaveSongMode();
    } else {
        enterSongMode();
    }
}

void PerformancePanel::SongSwitch(bool on) {
    session_.bSongMode = !on;
    Check1_Click();
}

void PerformancePanel::enterSongMode() {
    Session& s = session_;
    SongStore& song = s.song;
    PerfRecord& r = s.perfRecord;
    s.editSnapshot = r;
    s.bSongMode = true;
    engine_.SetSong32(-1);
    dropQueuedPatterns(s.editSnapshot);
    song.songTick = kStepsPerBar * (song.songTick / kStepsPerBar) + s.moduleStep[2];
    engine_.SetSongTick32(song.songTick);
    song.bSongRec = false;
    setSongReadoutsEnabled(view_, true);
    // The readout may still show a position from before a load reset it.
    DisplaySongTime(barOf(song.songTick));
    setKnobsEnabled(view_, false);
    locateKnobs(*core_);
    // The position was taken from the 109's step, and the switch may run while the clock plays
    // on: the steps stay the engine's. Play places them from the bar's start.
    for (int m = 0; m < kModules; ++m) {
        showSongAtPosition(*core_, m, QueuedPattern::NextBar, ModuleStep::Kept);
    }
    core_->mainWindow.setModeMenus(true);
    refreshAll();
    for (int m = 0; m < kModules; ++m) {
        const PatternChoice current = currentChoice(r, m);
        sendPattToEngine(*core_, m, current.bank, current.patt);
    }
    showModePictures();
}

void PerformancePanel::leaveSongMode() {
    Session& s = session_;
    PerfRecord& r = s.perfRecord;
    s.bSongMode = false;
    engine_.SetSong32(0);
    s.song.bSongRec = false;
    setSongReadoutsEnabled(view_, false);
    core_->mainWindow.setModeMenus(false);
    const int16_t sysTempo = r.tempo;
    r = s.editSnapshot;
    r.tempo = sysTempo;
    setKnobsEnabled(view_, true);
    dropQueuedPatterns(r);
    // Song mode may have changed patterns that are not current now (a loop point); the engine
    // plays nothing but what the record holds.
    sendAllPattsToEngine(*core_);
    for (int m = 0; m < kModules; ++m) {
        const PatternChoice current = currentChoice(r, m);
        engine_.SetCurrGroup32(m, current.bank);
        engine_.SetCurrPatt32(m, current.patt);
    }
    for (int m = 0; m < kModules; ++m) {
        const PatternChoice current = currentChoice(r, m);
        engine_.SetNextGroup32(m, current.bank);
        engine_.SetNextPatt32(m, current.patt);
    }
    refreshAll();
    for (int m = 0; m < kModules; ++m) {
        refreshCurrBankPatt(m);
        const PatternChoice current = currentChoice(r, m);
        setNextBankPatt(m, current.bank, current.patt);
    }
    showModePictures();
}

void PerformancePanel::showModePictures() {
    const bool song = session_.bSongMode;
    showFrame(Check1, 0, song ? 1 : 0);
    for (Control c : {ResetButton, prevButton, nextButton, RwdStep, FwdStep, stopButton}) {
        showFrame(c, 0, songButtonFrame(false));
    }
    // Entered while playing, the play button shows that the song plays.
    showFrame(playSongButton, 0, songButtonFrame(song && session_.bPlaying));
    showFrame(RecButton, 0, songButtonFrame(false));
}

}  // namespace kelmora
