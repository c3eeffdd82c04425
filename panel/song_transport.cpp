#include <utility>

#include "core/engine_link.h"
#include "core/knob_automation.h"
#include "core/midi_ports.h"
#include "core/song_position.h"
#include "performance_panel.h"

// The song transport of song mode: step and bar moves (repeating while held), reset, play and
// song recording.
//
// A press of a repeating button moves once through its own call of the click routine, then
// repeats while held; the click that the toolkit reports after the release finds the routine
// disarmed by the release, makes no move and arms it for the next press.

namespace kelmora {
namespace {

using enum Control;

constexpr int32_t kRepeatGuardMs = 138;
constexpr int32_t kRepeatPeriodMs = 69;

Control stepButton(bool forward) {
    return forward ? FwdStep : RwdStep;
}

Control barButton(bool forward) {
    return forward ? nextButton : prevButton;
}

}  // namespace

void PerformancePanel::setNavWatch(CStopWatch& navWatch) {
    navWatch_ = &navWatch;
}

bool PerformancePanel::songTransportClick(Control c, bool doubleClick) {
    switch (c) {
        // The second press of a double click reports no mouse-down, so its double click makes
        // that press's one move.
        case FwdStep:
        case RwdStep:
            stepClick(c == FwdStep);
            return true;
        case nextButton:
        case prevButton:
            barClick(c == nextButton);
            return true;
        case playSongButton:
            if (doubleClick) {
                playSongButton_DblClick();
            } else {
                playSongButton_Click();
            }
            return true;
        case RecButton:
            recButton_Click();
            if (doubleClick && session_.bSongMode) showRecLook();
            return true;
        case Check1:
            Check1_Click();
            return true;
        default:
            return false;
    }
}

void PerformancePanel::stepMove(bool forward) {
    if (forward) {
        songFwd(*core_, 1, false, true);
    } else {
        songRwd(*core_, 1, false, true);
    }
    songBarChange(*core_);
}

void PerformancePanel::barMove(bool forward) {
    const int32_t bars = 1 + session_.song.barJumpExtra;
    if (forward) {
        songFwd(*core_, bars, true, true);
    } else {
        songRwd(*core_, bars, true, true);
    }
}

void PerformancePanel::stopForStep() {
    if (!session_.bPlaying) return;
    stopButton_Hit();
    showPlaySongLook();
}

void PerformancePanel::stepClick(bool forward) {
    if (session_.bSongMode && bNavClickArmed_) {
        stopForStep();
        stepMove(forward);
        showFrame(stepButton(forward), 0, songButtonFrame(true));
        delay();
        showFrame(stepButton(forward), 0, songButtonFrame(false));
    }
    bNavClickArmed_ = true;
}

void PerformancePanel::barClick(bool forward) {
    if (session_.bSongMode && bNavClickArmed_) {
        barMove(forward);
        showFrame(barButton(forward), 0, songButtonFrame(true));
        showRecLook();
        delay();
        showFrame(barButton(forward), 0, songButtonFrame(false));
    }
    bNavClickArmed_ = true;
}

void PerformancePanel::navWait(int32_t ms, bool whileHeld) {
    while (navWatch_->Elapsed() < ms && (bNavHeld_ || !whileHeld) && !shuttingDown_) pump_.yield();
}

void PerformancePanel::stepMouseDown(bool forward) {
    if (!session_.bSongMode) return;
    bNavHeld_ = true;
    stopForStep();
    stepClick(forward);
    showFrame(stepButton(forward), 0, songButtonFrame(true));
    navWatch_->Reset();
    repeatWhileHeld(stepButton(forward), forward, &PerformancePanel::stepMove);
}

void PerformancePanel::barMouseDown(bool forward) {
    Session& s = session_;
    if (!s.bSongMode) return;
    pauseClockForBarMove();
    bNavHeld_ = true;
    pump_.yield();
    barClick(forward);
    showFrame(barButton(forward), 0, songButtonFrame(true));
    showRecLook();
    // The guard counts from the last repetition of any of the held buttons.
    repeatWhileHeld(barButton(forward), forward, &PerformancePanel::barMove);
}

void PerformancePanel::repeatWhileHeld(Control button, bool forward,
                                       void (PerformancePanel::*move)(bool)) {
    navWait(kRepeatGuardMs, false);
    while (bNavHeld_ && !shuttingDown_) {
        // Going back, a release during the wait still brings that repetition's move.
        if (forward) (this->*move)(forward);
        navWatch_->Reset();
        navWait(kRepeatPeriodMs, true);
        if (!forward) (this->*move)(forward);
    }
    showFrame(button, 0, songButtonFrame(false));
}

void PerformancePanel::endNavPress() {
    if (!bNavHeld_) return;
    bNavHeld_ = false;
    bNavClickArmed_ = false;
    restartPausedClock();
}

void PerformancePanel::pauseClockForBarMove() {
    if (!session_.bPlaying) return;
    setPlayTimer(*core_, 0);
    navClockPaused_ = true;
}

// From the first step of the bar reached.
void PerformancePanel::restartPausedClock() {
    if (!std::exchange(navClockPaused_, false)) return;
    Session& s = session_;
    if (s.bPlaying) setPlayTimer(*core_, stepInterval(s.perfRecord.tempo));
}

void PerformancePanel::PressLost() {
    drag_.reset();
    endNavPress();
    keysLost();
}

void PerformancePanel::ResetButton_MouseDown() {
    Session& s = session_;
    if (!s.bSongMode) return;
    if (s.bPlaying) {
        StopPlay();
        showFrame(stopButton, 0, songButtonFrame(false));
        showRecLook();
        showPlaySongLook();
    }
    endSongRecording(*core_);
    showFrame(ResetButton, 0, songButtonFrame(true));
    showRecLook();
    songRwd(*core_, s.song.songTick / kStepsPerBar, true, false);
    songReset(*core_);
}

void PerformancePanel::playSongButton_Click() {
    if (!session_.bSongMode) return;
    if (!session_.bPlaying) playButton();
    showPlaySongLook();
}

void PerformancePanel::playSongButton_DblClick() {
    if (session_.bSongMode && !session_.bPlaying) playButton();
}

void PerformancePanel::recButton_Click() {
    Session& s = session_;
    if (!s.bSongMode) return;
    const bool arm = !s.song.bSongRec;
    if (arm) s.bDirty = true;
    s.song.bSongRec = arm;
    for (int k = 0; k < kKnobs; ++k) view_.setEnabled(knobSprite, k, arm);
    // MIDI controllers arriving while stopped are handled, and so recorded.
    if (arm && !s.bPlaying) MidiMsgEnable(*core_, true);
    s.automation.bKnobHeld.fill(false);
    s.song.bBarChanged.fill(false);
    showRecLook();
}

void PerformancePanel::showRecLook() {
    showFrame(RecButton, 0, songButtonFrame(session_.song.bSongRec));
}

void PerformancePanel::showPlaySongLook() {
    // In pattern mode the button is dark, playing or not.
    showFrame(playSongButton, 0, songButtonFrame(session_.bSongMode && session_.bPlaying));
}

void PerformancePanel::showSongStateLooks() {
    showRecLook();
    showPlaySongLook();
}

void PerformancePanel::songRecordingEnded() {
    // Knobs take drags in pattern mode whatever the song does.
    if (session_.bSongMode) {
        for (int k = 0; k < kKnobs; ++k) view_.setEnabled(knobSprite, k, false);
    }
    showRecLook();
}

}  // namespace kelmora
