/*
 * Tests the moves of the song position and what each one brings into line. songFwd and songRwd
 * keep songTick within 0..15999, songBarChange acts only on a bar's first step, songReset returns
 * to bar 0, and initSong rebuilds the song from the live performance state. Each case runs on a
 * fresh TestCore whose fake panel and engine log their calls, so the tests compare those logs in
 * order. With 16-step bars, bar = songTick / 16 and the micro display shows songTick % 16 + 1.
 */
#include "core/song_position.h"

#include <gtest/gtest.h>

#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;

// Every pattern 16 steps long; the panel edits 103A.
void fullLengthPatterns(Session& s) {
    for (Module103& module : s.perfRecord.m103) {
        for (Pattern103& pattern : module.pattern) pattern.loopPoint = 15;
    }
    for (Pattern109& pattern : s.perfRecord.m109.pattern) pattern.loopPoint = 15;
}

// Start tick, direction, count of steps or bars, whether recording survives, then the expected
// tick and micro display text, which stays empty for bar moves.
struct MoveCase {
    const char* name;
    int32_t from;
    bool forward;
    int32_t count;
    bool byBars;
    bool keepRecording;
    int32_t to;
    std::string microDisplay;
};

TEST(SongMove, StopsAtTheSongEndsAndShowsTheStep) {
    const MoveCase cases[] = {
        {"steps forward stop at the last step", 15990, true, 20, false, true, 15999, "[16/16]"},
        {"a bar forward from the last bar stops at its last step", 15990, true, 1, true, true,
         15999, ""},
        {"a bar forward from the middle of bar 2", 37, true, 1, true, true, 48, ""},
        {"a step forward", 4, true, 1, false, true, 5, "[6/16]"},
        {"steps back stop at 0", 1, false, 3, false, true, 0, "[1/16]"},
        {"eight bars back from bar 0", 5, false, 8, true, true, 0, ""},
        {"back to bar 0 ends recording", 12345, false, 12345 / 16, true, false, 0, ""},
    };
    // 37 is bar 2 step 5, so a bar forward lands on 48, the first step of bar 3, while 20 steps
    // from 15990 stop at 15999 and show [16/16].
    for (const MoveCase& c : cases) {
        test::TestCore t;
        Session& s = *t.session;
        fullLengthPatterns(s);
        s.song.songTick = c.from;
        s.song.bSongRec = true;
        if (c.forward) {
            songFwd(t.core, c.count, c.byBars, c.keepRecording);
        } else {
            songRwd(t.core, c.count, c.byBars, c.keepRecording);
        }
        EXPECT_EQ(s.song.songTick, c.to) << c.name;
        EXPECT_EQ(s.song.bSongRec, c.keepRecording) << c.name;
        // The panel hears of a recording that ends.
        EXPECT_EQ(t.log.named("songRecordingEnded").size(), c.keepRecording ? 0U : 1U) << c.name;
        EXPECT_EQ(t.log.named("setMicroDisplay"),
                  (std::vector<Call>{{"setMicroDisplay", {}, c.microDisplay}}))
            << c.name;
        // The readout shows the bar, so 15999 gives 999 and 48 gives 3.
        EXPECT_EQ(t.log.named("DisplaySongTime"),
                  (std::vector<Call>{{"DisplaySongTime", {c.to / 16}}}))
            << c.name;
        // The engine hears the new tick last, after every readout.
        EXPECT_EQ(t.log.calls().back(), (Call{"SetSongTick32", {c.to}})) << c.name;
    }
}

TEST(SongMove, BringsModulesKnobsAndReadoutsInLineWithTheSong) {
    test::TestCore t;
    Session& s = *t.session;
    fullLengthPatterns(s);
    // 103A: bank 1 pattern 2, 12 steps long, from bar 4 on; bar 3 differs.
    for (int bar = 4; bar < 8; ++bar) s.song.songTable[0][bar] = {2, 1, 0};
    s.perfRecord.m103[0].pattern[patternIndex(1, 2)].loopPoint = 11;
    s.song.songTable[1][7] = {5, 3, 0};
    s.perfRecord.m103[0].nextBank = 3;
    s.perfRecord.m103[0].nextPatt = 3;
    s.perfRecord.m109.selDrum = 5;
    s.editSel = 0;
    s.automation.knobAutomation.fillLane(7, 64, 99);
    s.song.songTick = 98;

    // One step reaches 99, which is bar 6 step 3. 103A's run of bank 1 pattern 2 began at bar 4,
    // step 64, so its step is (99 − 64) % 12 = 11, while the other two modules run from bar 0 and
    // sit at 99 % 16 = 3.
    songFwd(t.core, 1, false, true);

    const Module103& a = s.perfRecord.m103[0];
    EXPECT_EQ(a.currBank, 1);
    EXPECT_EQ(a.currPatt, 2);
    EXPECT_EQ(a.nextBank, 3);  // the queued choice stays
    EXPECT_EQ(a.nextPatt, 3);
    EXPECT_EQ(s.moduleStep, (std::array<int16_t, 3>{11, 3, 3}));
    // Knob 7's lane turns 64 at step 99, so the move takes the new value and redraws the knob.
    EXPECT_EQ(s.perfRecord.knobValue[7], 64);
    // The edited module draws its lamps at 11 + 16, setLoopPt shows loopPoint + 1, every module's
    // next digits come from bar 7, and module 2 also refreshes with selDrum 5.
    const std::vector<Call> expected = {
        {"setMicroDisplay", {}, "[4/16]"},
        {"refreshKnob", {7}},
        {"setLEDBarFrame", {0, 11 + 16}},
        {"setLoopPt", {0, 12}},
        {"SetModuleTick32", {0, 11}},
        {"refreshCurrBankPatt", {0}},
        {"setNextBankPatt", {0, 1, 2}},
        {"setLEDBarFrame", {1, 3}},
        {"setLoopPt", {1, 16}},
        {"SetModuleTick32", {1, 3}},
        {"refreshCurrBankPatt", {1}},
        {"setNextBankPatt", {1, 3, 5}},
        {"setLEDBarFrame", {2, 3}},
        {"setLoopPt", {2, 16}},
        {"refresh109Patt", {5}},
        {"SetModuleTick32", {2, 3}},
        {"refreshCurrBankPatt", {2}},
        {"setNextBankPatt", {2, 0, 0}},
        {"DisplaySongTime", {6}},
        {"SetSongTick32", {99}},
    };
    EXPECT_EQ(t.log.calls(), expected);

    // Every module already plays the bar's pattern, so a bar change after the move changes none.
    t.log.clear();
    // 96 is bar 6's first step, where songBarChange acts.
    s.song.songTick = 96;
    songBarChange(t.core);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"DisplaySongTime", {6}}}));
}

TEST(SongMove, TheLastBarShowsItsOwnCellAsNext) {
    test::TestCore t;
    Session& s = *t.session;
    fullLengthPatterns(s);
    s.song.songTable[2][999] = {6, 2, 0};
    s.song.songTick = 993 * 16 + 4;
    // Eight bars from 993 × 16 + 4 would pass the end, so the tick stops at 15999; bar 999 has no
    // next bar, so module 2 shows its own cell, bank 2 pattern 6.
    songFwd(t.core, 8, true, true);
    EXPECT_EQ(s.song.songTick, 15999);
    EXPECT_EQ(t.log.named("setNextBankPatt").back(), (Call{"setNextBankPatt", {2, 2, 6}}));
}

TEST(SongBarChange, DoesNothingInsideABar) {
    test::TestCore t;
    Session& s = *t.session;
    s.song.songTable[0][5] = {4, 2, 0};
    s.song.songTick = 5 * 16 + 1;
    s.song.bSongRec = s.bPlaying = s.song.bBarChanged[0] = true;
    const Session before = s;
    // Step 81 lies inside bar 5, so with recording, playing and a bar choice all set, nothing is
    // still carried, shown or changed.
    songBarChange(t.core);
    EXPECT_TRUE(t.log.calls().empty());
    EXPECT_EQ(s.song.songTable, before.song.songTable);
    EXPECT_EQ(s.perfRecord.m103[0].currBank, 0);
}

TEST(SongBarChange, CarriesARecordedChoiceIntoTheNextBarOnlyWhileRecordingAndPlaying) {
    struct Case {
        bool barChanged, recording, playing;
    };
    for (Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                   Case{true, true, false}}) {
        test::TestCore t;
        Session& s = *t.session;
        s.song.songTable[0][5] = {4, 2, 0};
        s.song.songTable[0][6] = {1, 1, 0};
        s.song.songTick = 5 * 16;
        s.song.bBarChanged[0] = c.barChanged;
        s.song.bSongRec = c.recording;
        s.bPlaying = c.playing;
        s.stepLatch = {9, 9, 9};
        // Only with all three flags does bar 5's cell, bank 2 pattern 4, overwrite bar 6; in every
        // case module 0 takes bar 5 and is the only module whose step latch is cleared.
        const bool carried = c.barChanged && c.recording && c.playing;

        songBarChange(t.core);

        EXPECT_EQ(s.song.songTable[0][6], carried ? (SongCell{4, 2, 0}) : (SongCell{1, 1, 0}));
        const Module103& a = s.perfRecord.m103[0];
        // The module's own next fields follow the bar being entered, while the panel's next digits
        // show bar 6 as stored after any carry.
        EXPECT_EQ(std::tie(a.currBank, a.currPatt, a.nextBank, a.nextPatt),
                  std::make_tuple(2, 4, 2, 4));
        EXPECT_EQ(s.stepLatch, (std::array<int32_t, 3>{0, 9, 9}));  // the others already match
        const std::vector<Call> expected = {
            {"DisplaySongTime", {5}},
            {"refreshCurrBankPatt", {0}},
            {"setNextBankPatt", {0, carried ? 2 : 1, carried ? 4 : 1}},
        };
        EXPECT_EQ(t.log.calls(), expected);
    }
}

TEST(SongReset, TakesBarZeroAndTheKnobsOfStepZeroAndShowsThem) {
    test::TestCore t;
    Session& s = *t.session;
    s.song.songTable[0][0] = {5, 2, 0};
    s.song.songTable[2][1] = {6, 3, 0};
    s.song.songTick = 4000;
    s.song.bSongRec = true;
    s.automation.knobAutomation.fillLane(3, 90);
    s.perfRecord.m103[0].nextBank = 1;

    // Reset reads the knob lanes at step 0 and the table at bar 0, so module 0 becomes bank 2
    // pattern 5 as both current and next, and the queued nextBank 1 is lost.
    songReset(t.core);

    EXPECT_EQ(s.song.songTick, 0);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(s.perfRecord.knobValue[3], 90);
    const Module103& a = s.perfRecord.m103[0];
    EXPECT_EQ(std::tie(a.currBank, a.currPatt, a.nextBank, a.nextPatt),
              std::make_tuple(2, 5, 2, 5));
    // Each module at step 0 on its lamps (the edited one's in the strip's second half), its
    // loop readout and in the engine; its digits: bar 0 as current, bar 1 as next.
    const std::vector<Call> expected = {
        {"SetSongTick32", {0}},         {"songRecordingEnded", {}},
        {"refreshKnob", {3}},           {"setLEDBarFrame", {0, 16}},
        {"setLoopPt", {0, 1}},          {"SetModuleTick32", {0, 0}},
        {"refreshCurrBankPatt", {0}},   {"setNextBankPatt", {0, 0, 0}},
        {"setLEDBarFrame", {1, 0}},     {"setLoopPt", {1, 1}},
        {"SetModuleTick32", {1, 0}},    {"refreshCurrBankPatt", {1}},
        {"setNextBankPatt", {1, 0, 0}}, {"setLEDBarFrame", {2, 0}},
        {"setLoopPt", {2, 1}},          {"refresh109Patt", {0}},
        {"SetModuleTick32", {2, 0}},    {"refreshCurrBankPatt", {2}},
        {"setNextBankPatt", {2, 3, 6}}, {"DisplaySongTime", {0}},
    };
    // No pattern lengths were set here, so every loop readout shows 1, and module 2's next digits
    // show bar 1's bank 3 pattern 6.
    EXPECT_EQ(t.log.calls(), expected);

    // Not recording, nothing ends.
    t.log.clear();
    songReset(t.core);
    EXPECT_TRUE(t.log.named("songRecordingEnded").empty());
}

TEST(InitSong, MakesTheSongOfTheLiveStateAndResetsTheSongVariables) {
    test::TestCore t;
    Session& s = *t.session;
    PerfRecord& r = s.perfRecord;
    r.tempo = 133;
    r.m103[1].currBank = 3;
    r.m103[1].currPatt = 6;
    r.m109.currBank = 1;
    r.m109.currPatt = 2;
    for (int k = 0; k < kKnobs; ++k) r.knobValue[k] = static_cast<int16_t>(5 * k);
    s.bSongMode = true;
    SongStore& song = s.song;
    song.bSongRec = song.bCopyFull = song.bSongStarted = true;
    song.bBarChanged[1] = true;
    song.songTick = 777;
    song.barJumpExtra = 7;
    song.copyBars = 12;
    song.exportBars = 30;
    s.automation.bKnobHeld.fill(true);
    song.songTable[0][10] = {3, 3, 1};

    // Copies the tempo into the song, each module's current bank and pattern into all 1000 bars,
    // and each knob's value into its whole lane.
    initSong(s);

    EXPECT_FALSE(s.bSongMode);
    EXPECT_FALSE(song.bSongRec);
    EXPECT_FALSE(song.bCopyFull);
    EXPECT_EQ(song.songTick, 0);
    EXPECT_EQ(song.barJumpExtra, 0);
    EXPECT_EQ(song.copyBars, 1);
    EXPECT_EQ(song.songTempo, 133);
    EXPECT_EQ(s.automation.bKnobHeld, (std::array<bool, kKnobs>{}));
    // Left as they were.
    EXPECT_TRUE(song.bSongStarted);
    EXPECT_TRUE(song.bBarChanged[1]);
    EXPECT_EQ(song.exportBars, 30);

    // Module 0 keeps the default bank 0 pattern 0. Cells store the pattern first, so bank 3
    // pattern 6 is {6, 3}, and the spare byte set in bar 10 is cleared.
    const SongCell expected[] = {{0, 0, 0}, {6, 3, 0}, {2, 1, 0}};
    for (int m = 0; m < kModules; ++m) {
        for (const SongCell& cell : song.songTable[m]) ASSERT_EQ(cell, expected[m]) << m;
    }
    for (int k = 0; k < kKnobs; ++k) {
        for (int32_t step : {0, 8000, 15999}) {
            EXPECT_EQ(s.automation.knobAutomation.at(step, k), 5 * k);
        }
    }
}

}  // namespace
}  // namespace kelmora
