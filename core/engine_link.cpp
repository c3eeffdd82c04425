/*
 * Links the core and the playback engine both ways: it copies stored patterns and song bars into
 * the engine, starts, re-times and stops the engine's clock, and turns the engine's notifications
 * into session state and panel refreshes. setPlayTimer and startClock keep curInterval (0 =
 * stopped) and liveRun, the number each start draws from clockRuns; engineStep compares a
 * message's run with liveRun, so a stopped or earlier clock changes nothing.
 */
#include "engine_link.h"

#include <algorithm>

#include "knob_automation.h"
#include "module_state.h"
#include "tick_processing.h"

namespace kelmora {
namespace {

void engineStep(Core& core, const EngineMessage& message) {
    Session& s = core.session;
    // liveRun 0 means no clock runs. The song position follows even when not playing; module steps
    // and tick processing happen only during playback.
    if (s.liveRun == 0 || message.run != s.liveRun) return;
    s.song.songTick = message.wParam;
    if (!s.bPlaying) return;
    // Four bits per module; the 109's field is folded the same way so a step stays 0..15.
    const auto steps = static_cast<uint32_t>(message.lParam);
    // For example lParam 0x2A5 gives steps 5, 10 and 2 for 103A, 103B and the 109.
    s.moduleStep[0] = static_cast<int16_t>(steps % 16);
    s.moduleStep[1] = static_cast<int16_t>(steps / 16 % 16);
    s.moduleStep[2] = static_cast<int16_t>(steps / 256 % 16);
    ProcessTick(core);
}

void enginePattern(Core& core, int m, int32_t bank, int32_t patt) {
    Session& s = core.session;
    PerfRecord& r = s.perfRecord;
    ModuleState state = moduleState(r, m);
    // Outside song mode a new pattern restarts the module's step count at 0; the same pattern
    // reported again keeps it.
    if ((state.currBank != bank || state.currPatt != patt) && !s.bSongMode) s.moduleStep[m] = 0;
    state.currBank = static_cast<uint8_t>(bank);
    state.currPatt = static_cast<uint8_t>(patt);
    core.panel.refreshCurrBankPatt(m);
    if (m == 2) core.panel.refresh109Patt(r.m109.selDrum);
    const int length = currentLength(r, m);
    // The loop-point control is set only when it shows another length than the new pattern's.
    if (core.panel.loopPtShown(m) != length) core.panel.setLoopPt(m, length);
}

// The engine times its clock from the tempo; the period is rounded and unused.
void giveTempo(Core& core) {
    core.engine.SetKelmoraTempo32(std::max<int16_t>(core.session.perfRecord.tempo, 1));
}

void startClock(Core& core, int16_t ms) {
    Session& s = core.session;
    Engine& engine = core.engine;
    if (s.bSongMode) {
        SongStore& song = s.song;
        // Rounds down to the start of the bar, e.g. 37 becomes 32 if kStepsPerBar is 16, and every
        // module loads that bar's bank and pattern.
        song.songTick = song.songTick / kStepsPerBar * kStepsPerBar;
        engine.SetSongTick32(song.songTick);
        for (int m = 0; m < kModules; ++m) sendSongBarToEngine(core, m, song.songTick);
        // Handed over before the start: the clock thread plays the first step's first tick at
        // once, before the program's processing of that step after the start could send them.
        updateKnobAutomation(core, song.bSongRec);
        song.bSongStarted = true;
    } else {
        for (int m = 0; m < kModules; ++m) {
            const ModuleState state = moduleState(s.perfRecord, m);
            engine.SetCurrGroup32(m, state.currBank);
            engine.SetCurrPatt32(m, state.currPatt);
        }
    }
    giveTempo(core);
    // At 140 BPM ms is 107, so the period is 107 / 6 = 17.
    engine.StartKelmoraTimer32(ms / 6, 0);
    s.curInterval = ms;
    // Each start takes a new run number, so step messages still queued from the previous run no
    // longer match.
    s.liveRun = ++s.clockRuns;
}

}  // namespace

void sendPattToEngine(Core& core, int m, int bank, int patt) {
    const PerfRecord& record = core.session.perfRecord;
    Engine& engine = core.engine;
    // Modules 0 and 1 are the 103s; any other m is sent as the 109.
    if (m == 0 || m == 1) {
        const Pattern103& p = record.m103[m].pattern[patternIndex(bank, patt)];
        for (int s = 0; s < kSteps; ++s) {
            const Step103& step = p.step[s];
            engine.Set103Note32(m, bank, patt, s, step.note);
            engine.Set103NoteOn32(m, bank, patt, s, step.noteOn);
            engine.Set103Up32(m, bank, patt, s, step.up);
            engine.Set103Down32(m, bank, patt, s, step.down);
            engine.Set103Accent32(m, bank, patt, s, step.accent);
        }
        engine.Set103Loop32(m, bank, patt, p.loopPoint);
        engine.Set103Patch32(m, bank, patt, p.patch);
        return;
    }
    const Pattern109& p = record.m109.pattern[patternIndex(bank, patt)];
    for (int s = 0; s < kSteps; ++s) {
        for (int v = 0; v < kDrumLanes; ++v) {
            // Any non-zero lane value goes to the engine as 1.
            engine.Set109bOn32(bank, patt, s, v, p.step[s].bOn[v] != 0 ? 1 : 0);
        }
    }
    for (int v = 0; v < kDrumLanes; ++v) engine.Set109DrumNote32(bank, patt, v, p.drumNote[v]);
    engine.Set109Loop32(bank, patt, p.loopPoint);
}

void sendAllPattsToEngine(Core& core) {
    for (int bank = 0; bank < 4; ++bank) {
        for (int patt = 0; patt < 8; ++patt) {
            for (int m = 0; m < kModules; ++m) sendPattToEngine(core, m, bank, patt);
        }
    }
}

void sendSongBarToEngine(Core& core, int m, int32_t t) {
    const SongStore& song = core.session.song;
    Engine& engine = core.engine;
    const uint8_t patt = song.getSongPatt(m, t);
    const uint8_t bank = song.getSongBank(m, t);
    // The current pattern and the current bar both get the bar's bank and pattern.
    engine.SetCurrPatt32(m, patt);
    engine.SetCurrGroup32(m, bank);
    engine.SetCurrBarPatt32(m, patt);
    engine.SetCurrBarGroup32(m, bank);
}

void engineWindowProc(Core& core, const EngineMessage& message) {
    switch (message.msg) {
        case WM_ENGINE_STEP:
            engineStep(core, message);
            break;
        case WM_ENGINE_CURRPATT_103A:
        case WM_ENGINE_CURRPATT_103B:
        case WM_ENGINE_CURRPATT_109:
            if (isBankPatt(message.wParam, message.lParam)) {
                // The module is the message's offset from the first id of its group, e.g. 0x51F -
                // 0x51E = 1 for 103B.
                enginePattern(core, static_cast<int>(message.msg - WM_ENGINE_CURRPATT_103A),
                              message.wParam, message.lParam);
            }
            break;
        case WM_ENGINE_NEXTPATT_103A:
        case WM_ENGINE_NEXTPATT_103B:
        case WM_ENGINE_NEXTPATT_109:
            if (isBankPatt(message.wParam, message.lParam)) {
                core.panel.setNextBankPatt(static_cast<int>(message.msg - WM_ENGINE_NEXTPATT_103A),
                                           message.wParam, message.lParam);
            }
            break;
        default:
            break;
    }
}

int16_t stepInterval(int16_t tempo) {
    // For example 140 BPM: 60000 / 140 = 428, then 428 / 4 = 107 ms; both divisions truncate.
    return static_cast<int16_t>(60000 / std::max<int>(tempo, 1) / 4);
}

void setPlayTimer(Core& core, int16_t ms) {
    Session& s = core.session;
    // Clearing liveRun makes engineStep drop any step message still queued from the stopped clock.
    if (ms == 0) {
        s.curInterval = 0;
        s.liveRun = 0;
        core.engine.StopKelmoraTimer32();
        return;
    }
    // A curInterval of 0 or below means stopped, so the clock starts afresh; otherwise only the
    // tempo and the period change and liveRun stays, so the running clock's messages keep
    // counting.
    if (s.curInterval <= 0) {
        startClock(core, ms);
        return;
    }
    giveTempo(core);
    core.engine.SetKelmoraTimerInterval32(ms / 6, 0);
    s.curInterval = ms;
}

}  // namespace kelmora
