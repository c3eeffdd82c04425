/*
 * Checks how the core talks to the sound engine: sendPattToEngine pushes a stored pattern call by
 * call, engineWindowProc takes the step and pattern messages the engine posts back, and
 * setPlayTimer starts, re-times or stops the engine clock. Each test builds a fresh
 * test::TestCore, whose log records every engine and redraw call in order, so expectations compare
 * call names and arguments. The fourth field of each EngineMessage names the clock run it was
 * posted in. Starting the clock makes a new run live, and step messages of any other run are
 * dropped, while pattern messages are taken whatever their run.
 */
#include "core/engine_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;

// Packs the three module steps four bits apart, in module order: s103A at bit 0, s103B at bit 4,
// s109 at bit 8, so (4, 3, 18) gives 4 | 48 | 4608.
EngineMessage stepMessage(int32_t songTick, int s103A, int s103B, int s109, uint32_t run) {
    return {WM_ENGINE_STEP, songTick, s103A | s103B << 4 | s109 << 8, run};
}

// The three modules' current-pattern ids follow each other from WM_ENGINE_CURRPATT_103A, so module
// m's id is that base plus m; bank and pattern ride in the next two fields.
EngineMessage currPatt(int m, int32_t bank, int32_t patt, uint32_t run = 1) {
    return {WM_ENGINE_CURRPATT_103A + static_cast<uint32_t>(m), bank, patt, run};
}

// Playing in pattern mode, clock run 1 live, every module on step 5.
void playing(test::TestCore& t) {
    // A non-zero interval starts the clock and makes run 1 the live one, so steps tagged run 1 are
    // taken; clearing the log leaves only the calls the test itself causes.
    t.session->perfRecord.tempo = 120;
    setPlayTimer(t.core, stepInterval(120));
    t.session->bPlaying = true;
    t.session->moduleStep = {5, 5, 5};
    t.log.clear();
}

TEST(SendPattToEngine, Sends103PatternStepByStepThenLoopAndPatch) {
    test::TestCore t;
    // Bank 2, pattern 5 of the second 103's record, the same slot sendPattToEngine(t.core, 1, 2,
    // 5) reads below.
    Pattern103& p = t.session->perfRecord.m103[1].pattern[patternIndex(2, 5)];
    p.step[0] = {
        .note = 7, .noteOn = kTrue, .up = kFalse, .down = kTrue, .spare = 0, .accent = kTrue};
    p.step[15].noteOn = kFalse;
    p.loopPoint = 11;
    p.patch = -1;
    t.session->editSnapshot.m103[1].pattern[patternIndex(2, 5)].loopPoint = 3;  // never sent

    sendPattToEngine(t.core, 1, 2, 5);

    const auto& calls = t.log.calls();
    // Five setters per step over sixteen steps make 80 calls, and loop and patch make 82; step s,
    // setter i sits at 5 * s + i, so step 15's NoteOn is at 76.
    ASSERT_EQ(calls.size(), 82u);
    EXPECT_EQ(calls[0], (Call{"Set103Note32", {1, 2, 5, 0, 7}}));
    // kTrue reaches the engine as -1 and kFalse as 0.
    EXPECT_EQ(calls[1], (Call{"Set103NoteOn32", {1, 2, 5, 0, -1}}));
    EXPECT_EQ(calls[2], (Call{"Set103Up32", {1, 2, 5, 0, 0}}));
    EXPECT_EQ(calls[3], (Call{"Set103Down32", {1, 2, 5, 0, -1}}));
    EXPECT_EQ(calls[4], (Call{"Set103Accent32", {1, 2, 5, 0, -1}}));
    EXPECT_EQ(calls[5].name, "Set103Note32");
    EXPECT_EQ(calls[76], (Call{"Set103NoteOn32", {1, 2, 5, 15, 0}}));
    // Only the performance record is read, so the loop point sent is 11, not the snapshot's 3.
    EXPECT_EQ(calls[80], (Call{"Set103Loop32", {1, 2, 5, 11}}));
    EXPECT_EQ(calls[81], (Call{"Set103Patch32", {1, 2, 5, -1}}));
}

TEST(SendPattToEngine, Sends109HitsVoiceByVoiceThenEveryDrumNoteAndLoop) {
    test::TestCore t;
    // Module index 2 is the 109, whose calls carry bank and pattern but no module number.
    Pattern109& p = t.session->perfRecord.m109.pattern[patternIndex(3, 7)];
    p.step[0].bOn[0] = 255;
    p.step[15].bOn[7] = 1;  // any non-zero byte is a hit
    p.drumNote = {36, 38, 39, 42, 44, 46, 48, 77};
    p.loopPoint = 4;

    sendPattToEngine(t.core, 2, 3, 7);

    const auto& calls = t.log.calls();
    // Eight voices per step over sixteen steps give 128 hit calls, then eight drum notes and the
    // loop make 137; step s, voice v sits at 8 * s + v, so step 15, voice 7 is at 127.
    ASSERT_EQ(calls.size(), 137u);
    // The 255 byte goes out as 1, and a voice left at zero as 0.
    EXPECT_EQ(calls[0], (Call{"Set109bOn32", {3, 7, 0, 0, 1}}));
    EXPECT_EQ(calls[1], (Call{"Set109bOn32", {3, 7, 0, 1, 0}}));
    EXPECT_EQ(calls[127], (Call{"Set109bOn32", {3, 7, 15, 7, 1}}));
    EXPECT_EQ(calls[128], (Call{"Set109DrumNote32", {3, 7, 0, 36}}));
    EXPECT_EQ(calls[135], (Call{"Set109DrumNote32", {3, 7, 7, 77}}));
    EXPECT_EQ(calls[136], (Call{"Set109Loop32", {3, 7, 4}}));
}

TEST(EngineStep, WhileStoppedNoTickIsProcessed) {
    const struct {
        const char* name;
        bool clockStopped;  // else only playback is off and the clock's run still live
        int32_t songTick;   // afterwards
    } cases[] = {
        // The stop buttons stop the clock; a step it posted before is of a run no longer live.
        {"playback and clock stopped", true, 100},
        {"playback off, clock still running", false, 37},
    };
    // In both cases the module steps stay at 5 and no call is made; only the song tick tells them
    // apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestCore t;
        playing(t);
        t.session->song.songTick = 100;
        // Stopping the clock ends run 1, so the step below belongs to a dead run and the tick
        // stays at 100; otherwise only bPlaying is off and the tick still follows the live run.
        if (c.clockStopped) setPlayTimer(t.core, 0);
        t.session->bPlaying = false;
        t.log.clear();

        // Song tick 37, module steps 1, 2 and 3, tagged run 1.
        engineWindowProc(t.core, stepMessage(37, 1, 2, 3, 1));

        EXPECT_EQ(t.session->song.songTick, c.songTick);
        EXPECT_EQ(t.session->moduleStep, (std::array<int16_t, kModules>{5, 5, 5}));
        EXPECT_TRUE(t.log.calls().empty());
    }
}

TEST(EngineStep, WhilePlayingTakesEachModuleStep) {
    test::TestCore t;
    playing(t);

    // The song tick is taken as sent, and each packed field lands in its own module's step.
    engineWindowProc(t.core, stepMessage(15999, 10, 0, 15, 1));
    EXPECT_EQ(t.session->song.songTick, 15999);
    EXPECT_EQ(t.session->moduleStep, (std::array<int16_t, kModules>{10, 0, 15}));

    // The 109's field is folded into a step like the others.
    engineWindowProc(t.core, stepMessage(3, 4, 3, 18, 1));
    // The 18 comes out as 2, the same as 18 modulo 16.
    EXPECT_EQ(t.session->moduleStep, (std::array<int16_t, kModules>{4, 3, 2}));
}

TEST(EngineStep, MessagesOfAnotherRunThanTheLiveOneAreDropped) {
    test::TestCore t;
    Session& s = *t.session;
    playing(t);
    s.song.songTick = 100;

    setPlayTimer(t.core, 0);  // a held bar jump pauses the clock; bPlaying stays true
    // Run 1 is no longer live, so this step changes neither the tick nor the module steps.
    engineWindowProc(t.core, stepMessage(200, 1, 1, 1, 1));
    EXPECT_EQ(s.song.songTick, 100) << "posted before the stop";
    EXPECT_EQ(s.moduleStep, (std::array<int16_t, kModules>{5, 5, 5}));

    // Restarting makes a new run, run 2, live, so a step still tagged run 1 is dropped.
    setPlayTimer(t.core, stepInterval(120));
    engineWindowProc(t.core, stepMessage(201, 2, 2, 2, 1));
    EXPECT_EQ(s.song.songTick, 100) << "posted before the restart";

    setPlayTimer(t.core, stepInterval(150));  // re-timing keeps the run
    // Run 2 was made live by the restart and kept by the re-timing, so this step is taken.
    engineWindowProc(t.core, stepMessage(300, 3, 4, 6, 2));
    EXPECT_EQ(s.song.songTick, 300);
    EXPECT_EQ(s.moduleStep, (std::array<int16_t, kModules>{3, 4, 6}));
}

// The message names bank and patt, against a module whose current bank is 1 and pattern 3.
struct CurrPattCase {
    const char* name;
    bool songMode;
    int32_t bank;
    int32_t patt;
    int16_t step;  // the module's step afterwards
};

// For each of the three modules, the step goes to 0 only when bank or pattern differs and song
// mode is off, while the named bank and pattern are taken and refreshCurrBankPatt is called in
// every case.
TEST(EngineCurrPatt, ResetsTheStepOnlyForAnotherPatternInPatternMode) {
    const CurrPattCase cases[] = {
        {"another pattern", false, 1, 6, 0},
        {"another bank, same pattern number", false, 2, 6, 0},
        {"the pattern already current", false, 1, 3, 5},
        {"song mode, another pattern", true, 1, 6, 5},
    };
    for (int m = 0; m < kModules; ++m) {
        for (const CurrPattCase& c : cases) {
            test::TestCore t;
            Session& s = *t.session;
            playing(t);
            s.bSongMode = c.songMode;
            // The selected drum, which the 109's redraw passes to refresh109Patt.
            s.perfRecord.m109.selDrum = 4;
            PerfRecord& r = s.perfRecord;
            (m < 2 ? r.m103[m].currBank : r.m109.currBank) = 1;
            (m < 2 ? r.m103[m].currPatt : r.m109.currPatt) = 3;

            engineWindowProc(t.core, currPatt(m, c.bank, c.patt));

            const std::string name = std::string(c.name) + ", module " + std::to_string(m);
            EXPECT_EQ(s.moduleStep[m], c.step) << name;
            EXPECT_EQ(m < 2 ? r.m103[m].currBank : r.m109.currBank, c.bank) << name;
            EXPECT_EQ(m < 2 ? r.m103[m].currPatt : r.m109.currPatt, c.patt) << name;
            EXPECT_EQ(t.log.named("refreshCurrBankPatt"),
                      (std::vector<Call>{{"refreshCurrBankPatt", {m}}}))
                << name;
            // Only the 109's message redraws its pattern, with the selected drum 4.
            const std::vector<Call> drumRedraw =
                m == 2 ? std::vector<Call>{{"refresh109Patt", {4}}} : std::vector<Call>{};
            EXPECT_EQ(t.log.named("refresh109Patt"), drumRedraw) << name;
        }
    }
}

TEST(EngineCurrPatt, RewritesTheLoopReadoutOnlyWhenItShowsAnotherNumber) {
    test::TestCore t;
    PerfRecord& r = t.session->perfRecord;
    r.m103[1].pattern[patternIndex(2, 7)].loopPoint = 11;
    r.m103[1].pattern[patternIndex(0, 0)].loopPoint = 11;
    r.m103[1].pattern[patternIndex(3, 1)].loopPoint = 4;

    engineWindowProc(t.core, currPatt(1, 2, 7));
    // The readout shows the loop point plus one, so loop point 11 is written as 12.
    EXPECT_EQ(t.log.named("setLoopPt"), (std::vector<Call>{{"setLoopPt", {1, 12}}}));

    t.log.clear();
    // Pattern (0, 0) also loops at 11, so the readout already shows 12 and is left alone.
    engineWindowProc(t.core, currPatt(1, 0, 0));
    EXPECT_TRUE(t.log.named("setLoopPt").empty());

    engineWindowProc(t.core, currPatt(1, 3, 1));
    // Loop point 4 is shown as 5.
    EXPECT_EQ(t.log.named("setLoopPt"), (std::vector<Call>{{"setLoopPt", {1, 5}}}));
}

TEST(EnginePatternMessages, NamingNoBankOrPatternAreIgnored) {
    // Banks run 0 to 3 and patterns 0 to 7 elsewhere in these tests; each pair here has one value
    // just past that range, or far past it.
    const std::pair<int32_t, int32_t> outside[] = {{4, 0}, {-1, 0}, {0, 8}, {0, -1}, {256, 0}};
    for (const auto& [bank, patt] : outside) {
        for (const uint32_t msg : {WM_ENGINE_CURRPATT_103A, WM_ENGINE_CURRPATT_109,
                                   WM_ENGINE_NEXTPATT_103B, WM_ENGINE_NEXTPATT_109}) {
            test::TestCore t;
            playing(t);
            t.session->perfRecord.m109.currBank = 2;
            // Copied so the record afterwards can be compared with the one before.
            const PerfRecord before = t.session->perfRecord;

            engineWindowProc(t.core, {msg, bank, patt, 1});

            const std::string name =
                std::to_string(msg) + " " + std::to_string(bank) + "/" + std::to_string(patt);
            EXPECT_TRUE(t.log.calls().empty()) << name;
            EXPECT_EQ(t.session->moduleStep, (std::array<int16_t, kModules>{5, 5, 5})) << name;
            EXPECT_EQ(t.session->perfRecord.m109.currBank, before.m109.currBank) << name;
            EXPECT_EQ(t.session->perfRecord.m103[0].currPatt, before.m103[0].currPatt) << name;
        }
    }
}

TEST(EnginePatternMessages, AreTakenFromAnEarlierRunToo) {
    test::TestCore t;
    playing(t);
    // Run 1 is now dead, yet the two pattern messages below, tagged run 1, are still taken.
    setPlayTimer(t.core, 0);
    t.log.clear();

    engineWindowProc(t.core, currPatt(0, 3, 2, 1));
    engineWindowProc(t.core, {WM_ENGINE_NEXTPATT_109, 1, 7, 1});

    EXPECT_EQ(t.session->perfRecord.m103[0].currBank, 3);
    EXPECT_EQ(t.session->perfRecord.m103[0].currPatt, 2);
    // The next-pattern message of the 109 is shown for module 2, bank 1, pattern 7.
    EXPECT_EQ(t.log.named("setNextBankPatt"), (std::vector<Call>{{"setNextBankPatt", {2, 1, 7}}}));
    // The queue is only shown; the record keeps its own.
    EXPECT_EQ(t.session->perfRecord.m109.nextPatt, 0);
}

TEST(EngineMessages, OthersArePassedOver) {
    test::TestCore t;
    playing(t);
    // Ids the handler does not take: no call follows and the song tick keeps its starting 0.
    for (const uint32_t msg : {0x515u, 0x521u, 0x52Bu, 0x400u}) {
        engineWindowProc(t.core, {msg, 1, 1, 1});
    }
    EXPECT_TRUE(t.log.calls().empty());
    EXPECT_EQ(t.session->song.songTick, 0);
}

TEST(StepInterval, IsAQuarterOfTheBeatInWholeMilliseconds) {
    // 15000 divided by the tempo and truncated: 140 gives 107.14 and so 107, 240 gives 62.5 and so
    // 62; a tempo of 0 or below gives 15000, as a tempo of 1 would.
    const std::pair<int16_t, int16_t> cases[] = {{40, 375}, {120, 125}, {140, 107},
                                                 {240, 62}, {0, 15000}, {-3, 15000}};
    for (const auto& [tempo, ms] : cases) EXPECT_EQ(stepInterval(tempo), ms) << tempo;
}

TEST(SetPlayTimer, StartsInPatternModeWithTheCurrentPatternsAndTheTempo) {
    test::TestCore t;
    Session& s = *t.session;
    s.perfRecord.tempo = 140;
    s.perfRecord.m103[0].currBank = 1;
    s.perfRecord.m103[0].currPatt = 2;
    s.perfRecord.m103[1].currBank = 3;
    s.perfRecord.m103[1].currPatt = 4;
    s.perfRecord.m109.currBank = 2;
    s.perfRecord.m109.currPatt = 7;
    s.song.songTick = 37;

    // In pattern mode each module gets its bank, then its pattern; the tempo follows and the timer
    // starts last, leaving the song tick and bSongStarted alone.
    setPlayTimer(t.core, stepInterval(140));

    // The timer argument matches the interval divided by six and truncated: 107 gives 17, and
    // below 125 gives 20 and 62 gives 10.
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{
                                 {"SetCurrGroup32", {0, 1}},
                                 {"SetCurrPatt32", {0, 2}},
                                 {"SetCurrGroup32", {1, 3}},
                                 {"SetCurrPatt32", {1, 4}},
                                 {"SetCurrGroup32", {2, 2}},
                                 {"SetCurrPatt32", {2, 7}},
                                 {"SetKelmoraTempo32", {140}},
                                 {"StartKelmoraTimer32", {17, 0}},
                             }));
    EXPECT_EQ(s.curInterval, 107);
    EXPECT_EQ(s.song.songTick, 37);
    EXPECT_FALSE(s.song.bSongStarted);
}

TEST(SetPlayTimer, StartsInSongModeFromTheFirstStepOfTheBar) {
    test::TestCore t;
    Session& s = *t.session;
    s.bSongMode = true;
    s.perfRecord.tempo = 120;
    s.song.songTable[0][2] = {.patt = 5, .bank = 1};
    s.song.songTable[1][2] = {.patt = 6, .bank = 2};
    s.song.songTable[2][2] = {.patt = 7, .bank = 3};
    s.song.songTable[0][3] = {.patt = 1, .bank = 1};  // the next bar is not sent
    const PerfRecord before = s.perfRecord;
    s.song.songTick = 37;

    // The tick drops to the start of its 16-step bar, 37 to 32, and bar 32 / 16 = 2 of the song
    // table is sent: per module its pattern, then bank, then the same pair as the bar's.
    setPlayTimer(t.core, 125);

    EXPECT_EQ(s.song.songTick, 32);
    EXPECT_TRUE(s.song.bSongStarted);
    std::vector<Call> expected{{"SetSongTick32", {32}}};
    const int patt[] = {5, 6, 7};
    const int bank[] = {1, 2, 3};
    for (int m = 0; m < kModules; ++m) {
        expected.push_back({"SetCurrPatt32", {m, patt[m]}});
        expected.push_back({"SetCurrGroup32", {m, bank[m]}});
        expected.push_back({"SetCurrBarPatt32", {m, patt[m]}});
        expected.push_back({"SetCurrBarGroup32", {m, bank[m]}});
    }
    expected.push_back({"SetKelmoraTempo32", {120}});
    expected.push_back({"StartKelmoraTimer32", {20, 0}});
    EXPECT_EQ(t.log.calls(), expected);
    // The song table's patterns are sent without being written into the record's current bank and
    // pattern.
    EXPECT_EQ(s.perfRecord.m103[0].currPatt, before.m103[0].currPatt);
    EXPECT_EQ(s.perfRecord.m109.currBank, before.m109.currBank);
}

TEST(SetPlayTimer, WhileRunningOnlyRetimesAndStopsEvenWhenStopped) {
    test::TestCore t;
    Session& s = *t.session;
    s.bSongMode = true;
    s.perfRecord.tempo = 120;
    s.song.songTick = 37;
    // Starts the clock, so the next non-zero call finds it running.
    setPlayTimer(t.core, 125);
    s.song.songTick = 45;
    s.perfRecord.tempo = 240;
    t.log.clear();

    // A running clock is only re-timed: tempo and interval, no bar or patterns, and tick 45 is not
    // moved back to its bar start.
    setPlayTimer(t.core, stepInterval(240));
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"SetKelmoraTempo32", {240}},
                                                {"SetKelmoraTimerInterval32", {10, 0}}}));
    EXPECT_EQ(s.curInterval, 62);
    EXPECT_EQ(s.song.songTick, 45);

    t.log.clear();
    // Stop is sent each time, even with the clock already stopped, and curInterval becomes 0.
    setPlayTimer(t.core, 0);
    setPlayTimer(t.core, 0);
    EXPECT_EQ(t.log.calls(),
              (std::vector<Call>{{"StopKelmoraTimer32", {}}, {"StopKelmoraTimer32", {}}}));
    EXPECT_EQ(s.curInterval, 0);
}

TEST(SetPlayTimer, GivesTheEngineATempoOfAtLeastOne) {
    test::TestCore t;
    t.session->perfRecord.tempo = 0;
    // Tempo 0 is sent as 1, and its 15000 ms interval starts the timer with 2500.
    setPlayTimer(t.core, stepInterval(0));
    EXPECT_EQ(t.log.named("SetKelmoraTempo32"), (std::vector<Call>{{"SetKelmoraTempo32", {1}}}));
    EXPECT_EQ(t.log.named("StartKelmoraTimer32"),
              (std::vector<Call>{{"StartKelmoraTimer32", {2500, 0}}}));
}

}  // namespace
}  // namespace kelmora
