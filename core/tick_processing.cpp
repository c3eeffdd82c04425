#include "tick_processing.h"

#include "draw_budget.h"
#include "engine_link.h"
#include "knob_automation.h"
#include "midi_input_dispatch.h"

namespace kelmora {
namespace {

// At a bar's first step: queues each module's pattern for the next bar. While recording, a
// pattern chosen for a module is written into the next bar as well, so the choice holds bar after
// bar until recording ends.
void queueNextBar(Core& core) {
    Session& s = core.session;
    SongStore& song = s.song;
    const int32_t tick = song.songTick;
    for (int m = 0; m < kModules; ++m) {
        uint8_t bank = 0;
        uint8_t patt = 0;
        if (song.bBarChanged[m] && song.bSongRec && s.bPlaying) {
            bank = song.getSongBank(m, tick);
            patt = song.getSongPatt(m, tick);
            song.setNextSongBar(m, tick, bank, patt);
        } else {
            bank = song.getNextSongBank(m, tick);
            patt = song.getNextSongPatt(m, tick);
        }
        core.engine.SetNextBarPatt32(m, patt);
        core.engine.SetNextBarGroup32(m, bank);
        core.panel.setNextBankPatt(m, bank, patt);
    }
}

void advanceSong(Core& core) {
    Session& s = core.session;
    SongStore& song = s.song;
    if (song.songTick % kStepsPerBar == 0) queueNextBar(core);
    // The start has set the position already; the engine's first step message advances it.
    if (song.bSongStarted) {
        song.bSongStarted = false;
    } else {
        song.incSongTick();
    }
    updateKnobAutomation(core, song.bSongRec);
}

void showStepLamps(Core& core) {
    const Session& s = core.session;
    for (int m = 0; m < kModules; ++m) {
        // The strip's second half marks the edited module.
        const int frame = s.moduleStep[m] + (m == s.editSel ? kSteps : 0);
        if (withinDrawBudget(core)) core.panel.setLEDBarFrame(m, frame);
    }
}

void sendMidiKnobs(Core& core) {
    Session& s = core.session;
    for (int k = 0; k < kKnobs; ++k) {
        if (s.automation.bKnobDirty[k]) {
            core.engine.PrepareController32(k, s.perfRecord.knobValue[k]);
            s.automation.bKnobDirty[k] = false;
            s.knobRedrawPending[k] = true;
        }
        drawPendingKnob(core, k);
    }
}

// On a bar's last step: the number of the bar that begins with the next step.
void showComingBar(Core& core) {
    const Session& s = core.session;
    const int32_t tick = s.song.songTick;
    if (s.bSongMode && tick % kStepsPerBar == kStepsPerBar - 1) {
        core.panel.DisplaySongTime(barOf((tick + 1) % kSongSteps));
    }
}

}  // namespace

void pollMidiInput(Core& core) {
    const Session& s = core.session;
    const auto controllers = static_cast<uint8_t>(0xB0 + s.midiConfig.controlChannel);
    core.midiIn.setStatusFilter(controllers, true);
    ClockedMIDIMessage(core);
    if (s.song.bSongRec || !s.bSongMode) core.midiIn.setStatusFilter(controllers, false);
}

void retimeAfterTempoChange(Core& core) {
    Session& s = core.session;
    PerfRecord& r = s.perfRecord;
    if (r.tempoChanged == kFalse) return;
    const int16_t ms = stepInterval(r.tempo);
    setPlayTimer(core, ms);
    r.tempoChanged = kFalse;
    s.drawBudget = ms / 2;
}

void ProcessTick(Core& core) {
    Session& s = core.session;
    s.bClockUsed = true;
    core.pump.stopWatch().Reset();
    if (s.bSongMode) advanceSong(core);
    pollMidiInput(core);
    showStepLamps(core);
    sendMidiKnobs(core);
    showComingBar(core);
    retimeAfterTempoChange(core);
    s.bClockUsed = false;
    if (s.bStopAfterTick) {
        s.bStopAfterTick = false;
        core.panel.StopPlay();
    }
}

void BeginTicking(Core& core) {
    ProcessTick(core);
}

}  // namespace kelmora
