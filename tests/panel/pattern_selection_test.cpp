/*
 * Checks how the performance panel takes bank and pattern choices for modules 0 to 2, from bank
 * buttons, pattern buttons and dragging the pattern digits, and what it hands the engine, the
 * display and the song. Each test drives the panel through the editing fixture. It then compares
 * the module's current and next bank and pattern, the engine calls logged in the test core, the
 * fake view's digit frames and the session's dirty flag. The last test checks the key slider,
 * which turns vertical travel into a stepped value held within its range.
 */
#include "editing_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

struct PatternSelectionTest : test::EditingTest {
    ModuleState state(int m) { return moduleState(s.perfRecord, m); }
    // Sets the current and next bank and pattern to the same values, so module m starts with no
    // choice queued.
    void current(int m, int bank, int patt) {
        state(m).currBank = static_cast<uint8_t>(bank);
        state(m).currPatt = static_cast<uint8_t>(patt);
        state(m).nextBank = static_cast<uint8_t>(bank);
        state(m).nextPatt = static_cast<uint8_t>(patt);
    }
};

TEST_F(PatternSelectionTest, PatternModeChoicesAreQueuedWhilePlayingAndTakenAtOnceStopped) {
    struct Case {
        bool playing;
        bool isBank;
        int m;
        int value;
        int currIndex;  // 8 * bank + pattern after the choice
        int nextIndex;
        std::vector<Call> calls;
    };
    // Every module starts at bank 1, pattern 2 (index 10).
    const Case cases[] = {
        {false, true, 0, 3, 26, 26, {{"SetNextGroup32", {0, 3}}, {"SetCurrGroup32", {0, 3}}}},
        {false, false, 2, 7, 15, 15, {{"SetNextPatt32", {2, 7}}, {"SetCurrPatt32", {2, 7}}}},
        {true, true, 1, 0, 10, 2, {{"SetNextGroup32", {1, 0}}}},
        {true, false, 2, 5, 10, 13, {{"SetNextPatt32", {2, 5}}}},
    };
    // The start is set again for every case because earlier cases leave their choice in the
    // record, and the log is cleared so engineCalls() holds only this case's calls.
    for (const Case& c : cases) {
        for (int m = 0; m < kModules; ++m) current(m, 1, 2);
        s.bPlaying = c.playing;
        t.log.clear();
        if (c.isBank) {
            panel.bankClick(c.m, c.value);
        } else {
            panel.selPatt(c.m, c.value);
        }
        // The case's position in the table, printed with each failed check.
        const int n = static_cast<int>(&c - cases);
        // Stopped, bank 3 for module 0 gives 8 * 3 + 2 = 26 for both current and next; playing,
        // bank 0 for module 1 leaves current at 10 and queues 8 * 0 + 2 = 2.
        EXPECT_EQ(patternIndex(state(c.m).currBank, state(c.m).currPatt), c.currIndex) << n;
        EXPECT_EQ(patternIndex(state(c.m).nextBank, state(c.m).nextPatt), c.nextIndex) << n;
        EXPECT_EQ(engineCalls(), c.calls) << n;
        // Frame 2m + 1 is module m's next-pattern digit and frame 2m its current one.
        EXPECT_EQ(view.frame(DigitPatt, 2 * c.m + 1), c.nextIndex) << n;
        // The current digits change only when the engine reports the switch.
        if (!c.playing) {
            EXPECT_EQ(view.frame(DigitPatt, 2 * c.m), c.currIndex) << n;
        }
    }
}

TEST_F(PatternSelectionTest, StoppedChoiceRedrawsTheNewCurrentPattern) {
    // Bank 3, pattern 0 of the first 103 gets a note on step 0, which the bank click makes current
    // while stopped; loop point 7 is shown one-based as "8".
    Pattern103& p = s.perfRecord.m103[0].pattern[patternIndex(3, 0)];
    p.step[0] = {.note = 5, .noteOn = kTrue};
    p.loopPoint = 7;
    click(bank103A, 3);
    EXPECT_EQ(view.frame(keys, 0), 5);
    EXPECT_EQ(view.text(LoopPt, 0), "8");
    EXPECT_TRUE(s.bDirty);

    // Lane 0, step 9 of the 109's bank 2: choosing that bank lights lamp 9 and moves the editing
    // selection to the 109, module 2.
    s.perfRecord.m109.pattern[patternIndex(2, 0)].step[9].bOn[0] = 255;
    s.editSel = 0;
    click(bank109, 2);
    EXPECT_TRUE(view.lamps[9]);
    EXPECT_EQ(s.editSel, 2);
}

TEST_F(PatternSelectionTest, SongModeWritesTheSongOnlyWhileRecording) {
    SongStore& song = s.song;
    s.bSongMode = true;
    for (int m = 0; m < kModules; ++m) current(m, 1, 2);
    song.songTable[1][11] = {.patt = 4, .bank = 3};
    // The position is bar 10, step 5, and the bar after it, 11, holds pattern 4 of bank 3 for
    // module 1.
    song.songTick = 10 * kStepsPerBar + 5;

    // Not recording: nothing but the bank button's change mark.
    for (bool playing : {false, true}) {
        s.bPlaying = playing;
        s.bDirty = false;
        // Without recording, selPatt leaves the dirty flag alone while bankClick sets it, both
        // stopped and playing.
        panel.selPatt(1, 6);
        EXPECT_FALSE(s.bDirty);
        panel.bankClick(1, 0);
        EXPECT_TRUE(s.bDirty);
    }
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_EQ(song.songTable[1][11], (SongCell{4, 3, 0}));
    EXPECT_FALSE(song.bBarChanged[1]);

    // Recording while playing: the bar after the position, keeping its bank.
    song.bSongRec = true;
    s.bPlaying = true;
    panel.selPatt(1, 6);
    // Only the pattern of bar 11 becomes 6, and the engine gets the same pattern and bank for that
    // module's next bar.
    EXPECT_EQ(song.songTable[1][11], (SongCell{6, 3, 0}));
    EXPECT_EQ(engineCalls(),
              (std::vector<Call>{{"SetNextBarPatt32", {1, 6}}, {"SetNextBarGroup32", {1, 3}}}));
    // Module 1's next digit shows 8 * 3 + 6 = 30.
    EXPECT_EQ(view.frame(DigitPatt, 3), patternIndex(3, 6));
    EXPECT_TRUE(song.bBarChanged[1]);
    EXPECT_EQ(patternIndex(state(1).nextBank, state(1).nextPatt), 10);  // never written

    // Recording while stopped: the bar of the position, pattern before bank.
    t.log.clear();
    s.bPlaying = false;
    // Stopped, bar 10 itself is written: module 2's current pattern 2 with the new bank 3.
    panel.bankClick(2, 3);
    EXPECT_EQ(song.songTable[2][10], (SongCell{2, 3, 0}));
    EXPECT_EQ(state(2).currBank, 3);
    EXPECT_EQ(engineCalls(), (std::vector<Call>{{"SetCurrGroup32", {2, 3}},
                                                {"SetCurrBarPatt32", {2, 2}},
                                                {"SetCurrBarGroup32", {2, 3}}}));
    // Module 2's current digit shows 8 * 3 + 2 = 26.
    EXPECT_EQ(view.frame(DigitPatt, 4), patternIndex(3, 2));
    EXPECT_TRUE(song.bBarChanged[2]);
}

TEST_F(PatternSelectionTest, AtTheLastBarTheEngineAndDisplayStillTakeTheChoice) {
    SongStore& song = s.song;
    s.bSongMode = true;
    s.bPlaying = true;
    song.bSongRec = true;
    // The position is in the last bar, so there is no later bar to write: the cell keeps pattern 1
    // and bank 2, yet the engine gets that pattern with the chosen bank 0, and digit frame 1 shows
    // index 1.
    song.songTick = kSongSteps - 1;
    song.songTable[0][kBars - 1] = {.patt = 1, .bank = 2};
    panel.bankClick(0, 0);
    EXPECT_EQ(song.songTable[0][kBars - 1], (SongCell{1, 2, 0}));
    EXPECT_EQ(engineCalls(),
              (std::vector<Call>{{"SetNextBarPatt32", {0, 1}}, {"SetNextBarGroup32", {0, 0}}}));
    EXPECT_EQ(view.frame(DigitPatt, 1), patternIndex(0, 1));
    EXPECT_TRUE(song.bBarChanged[0]);
}

TEST_F(PatternSelectionTest, ChoicesOutsideTheirRangeAreIgnored) {
    // Modules run 0 to 2, banks 0 to 3 and patterns 0 to 7, and each pair has one side outside its
    // range.
    const std::pair<int, int> banks[] = {{3, 0}, {-1, 0}, {0, 4}, {0, -1}};
    const std::pair<int, int> patterns[] = {{3, 0}, {0, 8}, {1, -1}, {2, 255}};
    for (auto [m, b] : banks) panel.bankClick(m, b);
    for (auto [m, p] : patterns) panel.selPatt(m, p);
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_FALSE(s.bDirty);
    EXPECT_EQ(view.writes, 0);
}

TEST_F(PatternSelectionTest, DigitDragChoosesPatternsInStepsOf158Pixels) {
    current(0, 2, 3);
    struct Case {
        float y;
        int patt;
    };
    // Pressed at 500: 157 pixels of travel are not yet a pattern step; far beyond holds 0 or 7.
    const Case moves[] = {{500, 3}, {343, 3}, {342, 4}, {658, 2}, {-5000, 7}, {40000, 0}};
    press(DigitPatt, 0, 500);
    // Digit i belongs to module i / 2, so pressing digit 0 selects module 0 for editing.
    EXPECT_EQ(s.editSel, 0);
    for (const Case& c : moves) {
        move(DigitPatt, 0, c.y);
        // Moving up raises the pattern, and frame 0 follows at once with bank 2's index 16 +
        // pattern.
        EXPECT_EQ(state(0).currPatt, c.patt) << c.y;
        EXPECT_EQ(view.frame(DigitPatt, 0), patternIndex(2, c.patt)) << c.y;
    }
    // A move with another button held changes nothing; the release with any button applies.
    move(DigitPatt, 0, 500, kRightButton);
    // Still 0, left by the last move to 40000.
    EXPECT_EQ(state(0).currPatt, 0);
    release(DigitPatt, 0, 500, kRightButton);
    // Released at the press height, the value is back at the start pattern 3; while stopped the
    // next pattern follows it.
    EXPECT_EQ(state(0).currPatt, 3);
    EXPECT_EQ(state(0).nextPatt, 3);
}

TEST_F(PatternSelectionTest, DigitPressWithoutTravelReselectsTheStartPattern) {
    // Stopped: the next pattern follows the current one.
    current(2, 0, 4);
    state(2).nextPatt = 6;
    // Digit 5 is module 2's next digit, and pressing it selects module 2.
    press(DigitPatt, 5, 20);
    release(DigitPatt, 5, 20);
    EXPECT_EQ(state(2).currPatt, 4);
    EXPECT_EQ(state(2).nextPatt, 4);
    EXPECT_EQ(s.editSel, 2);

    // Playing: the drag starts from the queued pattern and queues it again.
    s.bPlaying = true;
    state(2).nextPatt = 6;
    t.log.clear();
    // Digit 4 is the current digit; while playing the drag starts from the queued 6, so the
    // current pattern stays at 4.
    press(DigitPatt, 4, 20);
    release(DigitPatt, 4, 20);
    EXPECT_EQ(state(2).currPatt, 4);
    EXPECT_EQ(engineCalls(), (std::vector<Call>{{"SetNextPatt32", {2, 6}}}));
}

TEST_F(PatternSelectionTest, DigitDragMarksTheDocumentChangedWhenItWritesRecordOrSong) {
    struct Case {
        bool songMode;
        bool recording;
        bool dirty;
    };
    // Each case is song mode, recording and the expected dirty flag: song mode without recording
    // leaves the document unchanged.
    const Case cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        s.bSongMode = c.songMode;
        s.song.bSongRec = c.recording;
        s.bDirty = false;
        current(1, 0, 0);
        press(DigitPatt, 2, 100);
        // 500 pixels up is about 3.2 steps of 158, so pattern 0 becomes 3.
        move(DigitPatt, 2, -400);
        release(DigitPatt, 2, -400);
        EXPECT_EQ(s.bDirty, c.dirty) << c.songMode << c.recording;
    }
    EXPECT_EQ(s.song.songTable[1][0].patt, 3);  // written while recording
}

TEST(KeySlider, MovesInWholeSharesOfItsTravelAndHoldsItsRange) {
    struct Case {
        int32_t startY;
        int32_t travel;
        int16_t min;
        int16_t max;
        int16_t start;
        int32_t y;
        int16_t value;
    };
    // The cases fit start + trunc((startY - y) * (max - min) / travel), clamped to min..max: 158 *
    // 7 / 1100 = 1.005 is one step and 157 gives 0.999, none; 60 * 15 / 900 = 1; 15 * 128 / 1800 =
    // 1.07 takes -1 to 0.
    const Case cases[] = {
        {1000, 1100, 0, 7, 3, 1000, 3},        // at the press height
        {1000, 1100, 0, 7, 3, 843, 3},         // 157 up: truncated toward zero
        {1000, 1100, 0, 7, 3, 1157, 3},        // 157 down alike
        {1000, 1100, 0, 7, 3, 842, 4},         //
        {1000, 1100, 0, 7, 3, 1158, 2},        //
        {1500, 900, 1, 16, 8, 1440, 9},        // 60 twips per loop step
        {1500, 900, 1, 16, 8, -90000, 16},     // far beyond either end
        {1500, 900, 1, 16, 8, 90000, 1},       //
        {40000, 1800, -1, 127, -1, 39985, 0},  // heights beyond 16 bits
        {40000, 1800, -1, 127, -1, 41000, -1},
        {-30000, 1800, -1, 127, 64, 32000, -1},  // a difference beyond 16 bits
        {32000, 1800, -1, 127, 64, -30000, 127},
    };
    for (const Case& c : cases) {
        kelmoraKeySlider keyer;
        keyer.initKey(c.startY, c.travel, c.min, c.max, c.start);
        EXPECT_EQ(keyer.moveKey(c.y), c.value) << c.startY << " " << c.y;
        // Moving never changes the start value kept in kDefault.
        EXPECT_EQ(keyer.kDefault, c.start);
    }
}

}  // namespace
}  // namespace kelmora
