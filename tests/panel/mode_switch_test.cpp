/*
 * Tests of switching between pattern mode and song mode through the Check1 box, SongSwitch, a
 * double click and the Enter key. The fixture sets every knob to 64, fills knob lane 5 with 99 and
 * gives the first 103 a queued choice. It also writes song entries for bars 2 and 3. Entering song
 * mode snapshots the record without its queued choices and takes patterns and knobs from the song.
 * Leaving restores the snapshot, keeps the tempo and resends every pattern and knob.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/knob_automation.h"
#include "core/module_state.h"
#include "core/pattern_file.h"
#include "core/song_position.h"
#include "panel/key_codes.h"
#include "panel_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

struct ModeSwitchTest : test::PanelFixture {
    ModeSwitchTest() {
        PerfRecord& r = s.perfRecord;
        for (int k = 0; k < kKnobs; ++k) r.knobValue[k] = 64;
        initKnobAutomation(s.automation.knobAutomation, r.knobValue);
        // Lane 5 differs from the knob value, so entering song mode shows whether the knobs come
        // from the automation.
        s.automation.knobAutomation.fillLane(5, 99);
        r.m103[0].currBank = 1;
        r.m103[0].currPatt = 2;
        r.m103[0].nextBank = 3;  // a queued choice
        r.m103[0].nextPatt = 4;
        r.m109.currPatt = 6;
        r.m109.nextPatt = 6;
        // The song: bar 2 and bar 3.
        s.song.songTable[0][2] = {5, 2, 0};
        s.song.songTable[0][3] = {7, 3, 0};
        s.song.songTable[2][2] = {1, 1, 0};
        s.song.songTable[2][3] = {1, 1, 0};
    }
    // Keeps the log's order across all the given names, so an expected list interleaves calls as
    // the panel made them.
    std::vector<Call> callsNamed(std::initializer_list<const char*> names) const {
        std::vector<Call> found;
        for (const Call& c : t.log.calls()) {
            for (const char* n : names) {
                if (c.name == n) found.push_back(c);
            }
        }
        return found;
    }
    int frameOf(Control c) const { return view.frame(c, 0); }
};

// A document saved at bar 5 opens at bar 1: in song mode at once, in pattern mode once Enter
// switches to song mode, the bar readout shows the position.
TEST_F(ModeSwitchTest, TheBarReadoutShowsThePositionAfterAnOpenInEitherMode) {
    for (const bool savedInSongMode : {true, false}) {
        SCOPED_TRACE(savedInSongMode ? "saved in song mode" : "saved in pattern mode");
        // Each pass starts in pattern mode and switches to song mode so songFwd can move four
        // bars.
        if (!s.bSongMode) panel.Click(Check1, 0);
        songFwd(core, 4, true, true);
        ASSERT_EQ(view.text(timeDisplay, 0), "5");
        // For the pattern-mode save, the click leaves song mode again before saving.
        if (!savedInSongMode) panel.Click(Check1, 0);
        const auto file = t.folder.path() / "bar5.kmp";
        ASSERT_FALSE(savePatternFile(core, file));
        // File > Open leaves song mode first.
        if (s.bSongMode) panel.SongSwitch(false);

        // Loading resets the position to bar 1. A song-mode document reopens in song mode, while a
        // pattern-mode one waits for Enter.
        ASSERT_TRUE(loadPatternFile(core, file));
        if (!savedInSongMode) {
            EXPECT_FALSE(s.bSongMode);
            panel.Form_KeyDown(kKeyEnter, 0);
        }

        EXPECT_TRUE(s.bSongMode);
        EXPECT_EQ(barOf(s.song.songTick), 0);
        EXPECT_EQ(view.text(timeDisplay, 0), "1");
    }
}

TEST_F(ModeSwitchTest, EnteringTakesTheSongsBarsAndKnobsAtTheBarStartPlusThe109sStep) {
    s.song.songTick = 37;  // bar 2, step 5
    s.moduleStep = {0, 0, 11};
    const PerfRecord before = s.perfRecord;

    panel.Click(Check1, 0);

    EXPECT_TRUE(s.bSongMode);
    // Tick 37 is step 5 of bar 2, so the bar starts at 32; adding the 109's step 11 gives 43.
    EXPECT_EQ(s.song.songTick, 43);
    EXPECT_EQ(callsNamed({"SetSong32", "SetSongTick32"}),
              (std::vector<Call>{{"SetSong32", {-1}}, {"SetSongTick32", {43}}}));
    // The snapshot is the pattern-mode record with its queued choices dropped.
    EXPECT_EQ(s.editSnapshot.m103[0].nextBank, 1);
    EXPECT_EQ(s.editSnapshot.m103[0].nextPatt, 2);
    EXPECT_EQ(s.editSnapshot.knobValue, before.knobValue);
    const PerfRecord& r = s.perfRecord;
    // The current choice comes from bar 2's entry (bank 2, pattern 5) and the next from bar 3's
    // entry (bank 3, pattern 7).
    EXPECT_EQ(currentChoice(r, 0).bank, 2);
    EXPECT_EQ(currentChoice(r, 0).patt, 5);
    EXPECT_EQ(r.m103[0].nextBank, 3);
    EXPECT_EQ(r.m103[0].nextPatt, 7);
    EXPECT_EQ(view.frame(DigitPatt, 0), patternIndex(2, 5));
    EXPECT_EQ(view.frame(DigitPatt, 1), patternIndex(3, 7));
    EXPECT_EQ(r.knobValue[5], 99);
    // Every knob goes to the engine for the next step, knob 5 also when it took its new value.
    const std::vector<Call> knobs = t.log.named("PrepareController32");
    EXPECT_EQ(knobs.size(), std::size_t{kKnobs + 1});
    EXPECT_EQ(knobs.front(), (Call{"PrepareController32", {5, 99}}));
    EXPECT_TRUE(t.log.named("SetController32").empty());
    // The three new current patterns, no current or next pattern set in the engine.
    EXPECT_EQ(t.log.named("Set103Loop32"),
              (std::vector<Call>{{"Set103Loop32", {0, 2, 5, 0}}, {"Set103Loop32", {1, 0, 0, 0}}}));
    EXPECT_EQ(t.log.named("Set109Loop32"), (std::vector<Call>{{"Set109Loop32", {1, 1, 0}}}));
    EXPECT_TRUE(callsNamed({"SetCurrPatt32", "SetNextPatt32"}).empty());
    EXPECT_EQ(t.log.named("setModeMenus"), (std::vector<Call>{{"setModeMenus", {1}}}));
    EXPECT_TRUE(view.isEnabled(timeDisplay, 0));
    // In song mode the bar readout is enabled and the knobs are disabled.
    EXPECT_FALSE(view.isEnabled(knobSprite, 7));
    EXPECT_EQ(frameOf(Check1), 1);
    for (Control c : {ResetButton, prevButton, nextButton, RwdStep, FwdStep, stopButton,
                      playSongButton, RecButton}) {
        EXPECT_EQ(frameOf(c), 1) << controlInfo(c).name;
    }
    EXPECT_TRUE(s.bDirty);
}

TEST_F(ModeSwitchTest, LeavingRestoresThePatternModeRecordWithTheTempoInForceAndResendsAll) {
    s.song.bCopyFull = true;
    panel.Click(Check1, 0);
    PerfRecord& r = s.perfRecord;
    // These edits are made in song mode; after leaving, only the tempo survives.
    r.tempo = 177;
    r.knobValue[3] = 1;
    r.m103[0].pattern[patternIndex(0, 3)].loopPoint = 7;  // changed in song mode
    s.song.bSongRec = true;
    t.log.clear();

    panel.Click(Check1, 0);

    EXPECT_FALSE(s.bSongMode);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(r.tempo, 177);
    EXPECT_EQ(r.knobValue[3], 64);
    EXPECT_EQ(r.m103[0].pattern[patternIndex(0, 3)].loopPoint, 0);
    EXPECT_EQ(r.m103[0].nextBank, 1);  // the queued choice is gone
    EXPECT_EQ(r.m103[0].nextPatt, 2);
    EXPECT_EQ(t.log.named("SetSong32"), (std::vector<Call>{{"SetSong32", {0}}}));
    // Every pattern goes back to the engine, so it plays what the record holds.
    EXPECT_EQ(t.log.named("Set103Loop32").size(), 64u);
    EXPECT_EQ(t.log.named("Set109Loop32").size(), 32u);
    // For each module in order, the current group and pattern come first, then the next ones; the
    // next equals the current because the queued choice is gone.
    EXPECT_EQ(callsNamed({"SetCurrGroup32", "SetCurrPatt32", "SetNextGroup32", "SetNextPatt32"}),
              (std::vector<Call>{{"SetCurrGroup32", {0, 1}},
                                 {"SetCurrPatt32", {0, 2}},
                                 {"SetCurrGroup32", {1, 0}},
                                 {"SetCurrPatt32", {1, 0}},
                                 {"SetCurrGroup32", {2, 0}},
                                 {"SetCurrPatt32", {2, 6}},
                                 {"SetNextGroup32", {0, 1}},
                                 {"SetNextPatt32", {0, 2}},
                                 {"SetNextGroup32", {1, 0}},
                                 {"SetNextPatt32", {1, 0}},
                                 {"SetNextGroup32", {2, 0}},
                                 {"SetNextPatt32", {2, 6}}}));
    EXPECT_EQ(t.log.named("SetController32").size(), std::size_t{kKnobs});
    // Module 0's next-pattern readout shows bank 1, pattern 2 again.
    EXPECT_EQ(view.frame(DigitPatt, 1), patternIndex(1, 2));
    EXPECT_EQ(t.log.named("setModeMenus"), (std::vector<Call>{{"setModeMenus", {0}}}));
    EXPECT_FALSE(view.isEnabled(timeDisplay, 0));
    EXPECT_FALSE(view.isEnabled(microDisplay, 0));
    EXPECT_TRUE(view.isEnabled(knobSprite, 7));
    for (Control c : {Check1, ResetButton, FwdStep, playSongButton, RecButton}) {
        EXPECT_EQ(frameOf(c), 0) << controlInfo(c).name;
    }
}

TEST_F(ModeSwitchTest, WhilePlayingTheClockRunsOnAndThePlayButtonShowsItBothWays) {
    s.bPlaying = true;
    panel.Click(Check1, 0);
    // While playing, song mode shows the play-song button at frame 2 and pattern mode at frame 0.
    EXPECT_EQ(frameOf(playSongButton), 2);
    panel.Click(Check1, 0);
    EXPECT_EQ(frameOf(playSongButton), 0);
    EXPECT_TRUE(s.bPlaying);
    EXPECT_TRUE(callsNamed({"StopKelmoraTimer32", "StartKelmoraTimer32"}).empty());
}

TEST_F(ModeSwitchTest, SongSwitchForcesEitherSequenceAndADoubleClickSwitchesTwice) {
    s.editSnapshot = s.perfRecord;
    s.editSnapshot.knobValue[2] = 5;
    // Forcing pattern mode when already in it still copies the snapshot back, as knob 2 shows.
    panel.SongSwitch(false);  // in pattern mode: still restores from the snapshot
    EXPECT_FALSE(s.bSongMode);
    EXPECT_EQ(s.perfRecord.knobValue[2], 5);

    panel.SongSwitch(true);
    // Forcing song mode twice runs the entry sequence twice, each time sending SetSong32 with -1.
    panel.SongSwitch(true);
    EXPECT_TRUE(s.bSongMode);
    EXPECT_EQ(t.log.named("SetSong32"),
              (std::vector<Call>{{"SetSong32", {0}}, {"SetSong32", {-1}}, {"SetSong32", {-1}}}));

    panel.Click(Check1, 0);
    // From song mode the click leaves and the double-click event enters again, so the pair ends in
    // song mode.
    panel.DblClick(Check1, 0);
    EXPECT_TRUE(s.bSongMode);
}

}  // namespace
}  // namespace kelmora
