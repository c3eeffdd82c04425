#include "core/draw_budget.h"
#include "core/engine_link.h"
#include "core/knob_automation.h"
#include "core/midi_ports.h"
#include "core/module_state.h"
#include "core/song_position.h"
#include "core/tick_processing.h"
#include "performance_panel.h"

// Starting and stopping playback, and the transport buttons' looks.

namespace kelmora {
namespace {

using enum Control;

constexpr int32_t kPressMs = 200;

// Sets a flag for a scope and gives it back its former value, so that scopes can nest.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = was_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

}  // namespace

void PerformancePanel::setCore(Core& core, CStopWatch& delayWatch) {
    core_ = &core;
    delayWatch_ = &delayWatch;
}

void PerformancePanel::playButton() {
    // Both branches let events run; a click or key handled there must not start or stop again
    // on top of them.
    if (transportBusy_) return;
    const FlagScope busy(transportBusy_);
    if (session_.bPlaying) {
        stopPlayback();
    } else {
        startPlayback();
    }
}

void PerformancePanel::startPlayback() {
    Session& s = session_;
    const uint32_t losses = s.midiLosses;
    // Before the first message: devices lost since they were opened are opened again.
    reopenMidiPortsForPlay(*core_);
    placeModules();
    if (s.bSongMode) {
        for (int m = 0; m < kModules; ++m) engine_.SetModuleTick32(m, s.moduleStep[m]);
    }
    for (int k = 0; k < kKnobs; ++k) midiKnobUpdate(k);
    for (Module103& module : s.perfRecord.m103) module.lastPatch = -1;
    // While playing, the tick polls MIDI input once per step instead.
    MidiMsgEnable(*core_, false);
    // The window may have closed while events ran.
    if (shuttingDown_) return;
    // MIDI lost while events ran: its warning is the only word, and nothing plays.
    if (s.midiLosses != losses) {
        MidiMsgEnable(*core_, true);
        return;
    }
    showFrame(startStopButton, 0, 1);
    s.bPlaying = true;
    const int16_t ms = stepInterval(s.perfRecord.tempo);
    s.drawBudget = ms / 2;
    setPlayTimer(*core_, ms);
    showSongStateLooks();
    BeginTicking(*core_);
}

void PerformancePanel::stopPlayback() {
    Session& s = session_;
    PerfRecord& r = s.perfRecord;
    const MidiConfig& c = s.midiConfig;
    s.bPlaying = false;
    endSongRecording(*core_);
    setPlayTimer(*core_, 0);
    silenceBassLines();
    killSlidingNotes(*core_);
    placeModules();
    for (int m = 0; m < kModules; ++m) {
        const ModuleState state = moduleState(r, m);
        state.currBank = state.nextBank;
        state.currPatt = state.nextPatt;
        refreshCurrBankPatt(m);
        if (m < 2) {
            refresh103Patt(m);
        } else {
            refresh109Patt(r.m109.selDrum);
        }
    }
    // The pattern that has just become current is the one whose drums may still sound.
    const Pattern109& drums = r.m109.pattern[currentIndex(r.m109.currBank, r.m109.currPatt)];
    for (int v = 0; v < kDrumVoices; ++v) sendNoteOn(*core_, c.channel[2], drums.drumNote[v], 0);
    redrawPendingKnobs(*core_);
    MidiMsgEnable(*core_, true);
    // The LED bars keep the steps shown above.
    s.moduleStep = {};
    showFrame(startStopButton, 0, 0);
    showSongStateLooks();
}

void PerformancePanel::StopPlay() {
    Session& s = session_;
    if (!s.bPlaying) return;
    // Ticks run on this thread, so a tick in progress lies below this call and waiting for it
    // would never end; the tick stops playback itself when it is done.
    if (s.bClockUsed) {
        s.bStopAfterTick = true;
        return;
    }
    const FlagScope busy(transportBusy_);
    const MidiConfig& c = s.midiConfig;
    setPlayTimer(*core_, 0);
    s.bPlaying = false;
    silenceBassLines();
    for (uint8_t note : c.drumNoteDefault) sendNoteOn(*core_, c.channel[2], note, 0);
    redrawPendingKnobs(*core_);
    // Incoming MIDI is handled as it arrives again, the phrase memorizer's notes included.
    MidiMsgEnable(*core_, true);
    if (s.bSongMode) {
        s.moduleStep = {};
    } else {
        // Each module's step relative to the bar position, for the next entry into song mode.
        const int barStep = s.song.songTick % kStepsPerBar;
        for (int16_t& step : s.moduleStep) {
            step = static_cast<int16_t>(step - barStep);
            if (step < 0) step += kStepsPerBar;
        }
    }
    // Whoever stopped (a menu command, a dialog, the phrase memorizer), REC and PLAY show it.
    endSongRecording(*core_);
    showFrame(startStopButton, 0, 0);
    showSongStateLooks();
}

void PerformancePanel::startStopButton_Click() {
    Session& s = session_;
    if (s.bSongMode && s.bPlaying) {
        clearSongRecord(s);
        StopPlay();
        showFrame(stopButton, 0, songButtonFrame(false));
        showFrame(RecButton, 0, songButtonFrame(false));
    } else {
        playButton();
    }
    if (s.bSongMode) showFrame(playSongButton, 0, songButtonFrame(s.bPlaying));
}

void PerformancePanel::stopButton_MouseDown() {
    if (!session_.bSongMode) return;
    clearSongRecord(session_);
    StopPlay();
    showFrame(stopButton, 0, songButtonFrame(true));
    showFrame(RecButton, 0, songButtonFrame(false));
    showFrame(playSongButton, 0, songButtonFrame(false));
}

void PerformancePanel::stopButton_MouseUp() {
    if (session_.bSongMode) showFrame(stopButton, 0, songButtonFrame(false));
}

void PerformancePanel::stopButton_Hit() {
    Session& s = session_;
    showFrame(stopButton, 0, songButtonFrame(true));
    delay();
    if (s.bSongMode) clearSongRecord(s);
    StopPlay();
    showFrame(RecButton, 0, songButtonFrame(s.song.bSongRec));
    showFrame(playSongButton, 0, songButtonFrame(s.bPlaying));
    showFrame(stopButton, 0, songButtonFrame(false));
}

void PerformancePanel::delay() {
    if (delaying_) return;
    const FlagScope running(delaying_);
    delayWatch_->Reset();
    while (delayWatch_->Elapsed() < kPressMs && !shuttingDown_) pump_.yield();
}

void PerformancePanel::shutDown() {
    shuttingDown_ = true;
}

void PerformancePanel::silenceBassLines() {
    const Session& s = session_;
    for (int m = 0; m < 2; ++m) {
        sendNoteOn(*core_, s.midiConfig.channel[m], s.perfRecord.m103[m].lastNote, 0);
    }
}

void PerformancePanel::showStep(int m, int step) {
    setLEDBarFrame(m, step + (m == session_.editSel ? kSteps : 0));
}

void PerformancePanel::placeModules() {
    Session& s = session_;
    int32_t& tick = s.song.songTick;
    if (s.bSongMode) tick = kStepsPerBar * (tick / kStepsPerBar);
    for (int m = 0; m < kModules; ++m) {
        s.moduleStep[m] =
            s.bSongMode ? s.song.getModuleTick(m, tick, currentLength(s.perfRecord, m)) : 0;
        showStep(m, s.moduleStep[m]);
    }
}

int PerformancePanel::songButtonFrame(bool pressed) const {
    return (session_.bSongMode ? 1 : 0) + (pressed ? 1 : 0);
}

}  // namespace kelmora
