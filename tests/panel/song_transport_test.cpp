#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "core/engine_link.h"
#include "core/knob_automation.h"
#include "panel_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

// Song mode, stopped, at 120 BPM. Every time the panel lets events run, one millisecond passes
// on both stopwatches; the test sees each move of the song position with its time and can
// release the button at a chosen time.
struct SongTransportTest : test::PanelFixture {
    SongTransportTest() {
        s.bSongMode = true;
        initKnobAutomation(s.automation.knobAutomation, s.perfRecord.knobValue);
        t.pump.onYield = [this] {
            ++now;
            ++delayWatch.elapsed;
            ++navWatch.elapsed;
            if (s.song.songTick != lastTick) {
                moves.emplace_back(now, s.song.songTick);
                lastTick = s.song.songTick;
            }
            if (now == releaseAt) releaseButton();
            if (now == loseAt) panel.PressLost();
            if (duringPress && now == actAt) std::exchange(duringPress, nullptr)();
        };
    }

    // Presses `c` and holds it for `release` ms (0: released at the first chance).
    void press(Control c, int release) {
        held = c;
        releaseAt = now + std::max(release, 1);
        panel.MouseDown(c, 0, left(0));
        if (now < releaseAt) releaseButton();  // the press never let events run
        releaseAt = -1;
    }
    // The toolkit reports the release and then the click.
    void releaseButton() {
        panel.MouseUp(held, 0, left(0));
        panel.Click(held, 0);
    }
    std::vector<int32_t> ticks() const {
        std::vector<int32_t> out;
        for (const auto& move : moves) out.push_back(move.second);
        return out;
    }
    std::vector<int> times() const {
        std::vector<int> out;
        for (const auto& move : moves) out.push_back(move.first);
        return out;
    }

    int now = 0;
    int releaseAt = -1;
    int loseAt = -1;
    int actAt = -1;
    std::function<void()> duringPress;
    Control held = FwdStep;
    int32_t lastTick = 0;
    std::vector<std::pair<int, int32_t>> moves;  // (ms, song position)
};

TEST_F(SongTransportTest, AHeldStepButtonStepsAtThePressThenAfterTheGuardThenEveryPeriod) {
    press(FwdStep, 450);
    // The press's step; 200 ms animation, 138 ms guard; then every 69 ms until the release.
    EXPECT_EQ(ticks(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(times(), (std::vector<int>{1, 339, 408}));
    EXPECT_EQ(view.text(microDisplay, 0), "[4/16]");
    EXPECT_EQ(view.frame(FwdStep, 0), 1);

    moves.clear();
    press(RwdStep, 450);
    // Going back, a release during a wait still brings that repetition's step.
    EXPECT_EQ(ticks(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(times(), (std::vector<int>{451, 858}));
    EXPECT_EQ(s.song.songTick, 0);  // the step after the release's wait
}

TEST_F(SongTransportTest, TheFirstPressCountsAndTheClickAfterAReleaseMakesNoSecondMove) {
    press(FwdStep, 0);
    EXPECT_EQ(s.song.songTick, 1);
    press(FwdStep, 0);
    EXPECT_EQ(s.song.songTick, 2);
    // The keyboard's call of the click routine moves whenever it is armed.
    panel.Click(FwdStep, 0);
    EXPECT_EQ(s.song.songTick, 3);
}

TEST_F(SongTransportTest, ADoubleClickMovesTwiceAndLaterQuickClicksOnceEach) {
    // As the toolkit reports it: the second press comes as the double click, and its release
    // brings no click.
    const auto doubleClick = [this](Control c) {
        press(c, 0);
        panel.DblClick(c, 0);
        panel.MouseUp(c, 0, left(0));
    };
    s.song.songTick = 5 * kStepsPerBar;
    doubleClick(RwdStep);
    EXPECT_EQ(s.song.songTick, 5 * kStepsPerBar - 2);
    press(RwdStep, 0);
    EXPECT_EQ(s.song.songTick, 5 * kStepsPerBar - 3);
    doubleClick(FwdStep);
    EXPECT_EQ(s.song.songTick, 5 * kStepsPerBar - 1);

    doubleClick(nextButton);
    EXPECT_EQ(barOf(s.song.songTick), 6);
    press(nextButton, 0);
    press(nextButton, 0);
    EXPECT_EQ(barOf(s.song.songTick), 8);
    doubleClick(prevButton);
    EXPECT_EQ(barOf(s.song.songTick), 6);
    EXPECT_EQ(view.text(timeDisplay, 0), "7");
}

TEST_F(SongTransportTest, AStepDuringPlaybackStopsItAndEndsRecording) {
    s.song.songTick = 20;
    panel.playButton();
    s.song.songTick = 21;  // where the engine has got to
    s.song.bSongRec = true;
    t.log.clear();

    press(FwdStep, 0);

    EXPECT_FALSE(s.bPlaying);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(s.song.songTick, 22);
    EXPECT_EQ(t.log.named("StopKelmoraTimer32").size(), 1u);
    EXPECT_EQ(view.frame(playSongButton, 0), 1);
}

TEST_F(SongTransportTest, AHeldBarButtonPausesTheClockAndRestartsAtTheTempoInForce) {
    s.song.songTempo = 120;
    s.song.songTick = 37;
    panel.playButton();
    lastTick = s.song.songTick;
    s.perfRecord.tempo = 150;  // changed since the song variables were reset
    s.song.barJumpExtra = 7;   // Shift held
    t.log.clear();

    press(nextButton, 300);

    EXPECT_EQ(t.log.names().front(), "StopKelmoraTimer32");
    // 8 bars at the press; the guard has run out during the animation, so again right after
    // it and 69 ms later.
    EXPECT_EQ(ticks(), (std::vector<int32_t>{160, 288, 416}));
    EXPECT_TRUE(s.bPlaying);
    // On release from the first step of the bar reached, at 150 BPM: 100 ms a step.
    EXPECT_EQ(t.log.named("StartKelmoraTimer32"),
              (std::vector<Call>{{"StartKelmoraTimer32", {16, 0}}}));
    EXPECT_EQ(t.log.named("SetKelmoraTempo32"), (std::vector<Call>{{"SetKelmoraTempo32", {150}}}));
    EXPECT_EQ(s.song.songTick, 416);
    EXPECT_EQ(view.text(timeDisplay, 0), "27");
    EXPECT_EQ(view.frame(nextButton, 0), 1);
}

TEST_F(SongTransportTest, ABarPressLongAfterTheLastRepetitionRepeatsWithoutWaitingForTheGuard) {
    navWatch.elapsed = 1000;
    press(prevButton, 0);  // released at once: one move
    EXPECT_EQ(s.song.songTick, 0);
    s.song.songTick = 160;
    lastTick = 160;
    navWatch.elapsed = 0;
    press(nextButton, 220);
    // The guard counted on during the 200 ms animation.
    EXPECT_EQ(ticks(), (std::vector<int32_t>{176, 192}));
}

TEST_F(SongTransportTest, ALostReleaseEndsThePressAndRestartsThePausedClockInEitherMode) {
    panel.playButton();
    t.log.clear();
    loseAt = now + 250;
    held = Check1;  // the release never comes
    panel.MouseDown(nextButton, 0, left(0));
    EXPECT_EQ(t.log.named("StartKelmoraTimer32").size(), 1u);
    EXPECT_EQ(s.song.songTick, 32);

    // Switched to pattern mode while held: the release still restarts the clock.
    actAt = now + 50;
    duringPress = [this] { panel.Click(Check1, 0); };
    releaseAt = now + 100;
    held = nextButton;
    t.log.clear();
    panel.MouseDown(nextButton, 0, left(0));
    EXPECT_FALSE(s.bSongMode);
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(t.log.named("StartKelmoraTimer32").size(), 1u);
}

TEST_F(SongTransportTest, ResetStopsEndsRecordingAndGoesToTheSongsStart) {
    s.song.songTick = 1234;
    panel.playButton();
    panel.Click(RecButton, 0);
    ASSERT_TRUE(s.song.bSongRec);

    panel.MouseDown(ResetButton, 0, left(0));

    EXPECT_FALSE(s.bPlaying);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(s.song.songTick, 0);
    EXPECT_EQ(view.text(timeDisplay, 0), "1");
    EXPECT_FALSE(view.isEnabled(knobSprite, 0));
    EXPECT_EQ(view.frame(ResetButton, 0), 2);
    EXPECT_EQ(view.frame(RecButton, 0), 1);
    panel.MouseUp(ResetButton, 0, left(0));
    EXPECT_EQ(view.frame(ResetButton, 0), 1);
}

TEST_F(SongTransportTest, ArmingWhileStoppedTakesMidiEventsAndKnobsDisarmingLeavesEvents) {
    t.midiIn.open("In A");
    t.midiIn.setMessageEvents(false);
    s.automation.bKnobHeld[4] = true;
    panel.Click(RecButton, 0);
    EXPECT_TRUE(s.song.bSongRec);
    EXPECT_TRUE(s.bDirty);
    EXPECT_TRUE(t.midiIn.messageEvents());
    EXPECT_TRUE(view.isEnabled(knobSprite, 19));
    EXPECT_FALSE(s.automation.bKnobHeld[4]);
    EXPECT_EQ(view.frame(RecButton, 0), 2);

    s.bDirty = false;
    panel.Click(RecButton, 0);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_FALSE(s.bDirty);
    EXPECT_TRUE(t.midiIn.messageEvents());
    EXPECT_FALSE(view.isEnabled(knobSprite, 19));
    EXPECT_EQ(view.frame(RecButton, 0), 1);
}

TEST_F(SongTransportTest, PlaySongStartsOnlyWhenStoppedAndShowsPlaying) {
    panel.Click(playSongButton, 0);
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(view.frame(playSongButton, 0), 2);
    panel.DblClick(playSongButton, 0);
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(t.log.named("StartKelmoraTimer32").size(), 1u);
}

TEST_F(SongTransportTest, InPatternModeTheSongButtonsChangeNothing) {
    s.bSongMode = false;
    s.song.songTick = 40;
    for (Control c :
         {FwdStep, RwdStep, nextButton, prevButton, ResetButton, playSongButton, RecButton}) {
        press(c, 0);
        panel.DblClick(c, 0);
    }
    EXPECT_EQ(s.song.songTick, 40);
    EXPECT_FALSE(s.bPlaying);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(view.frame(ResetButton, 0), 0);
    EXPECT_TRUE(t.log.named("SetSongTick32").empty());
}

TEST_F(SongTransportTest, AKnobRecordedAtAStepComesBackWhenTheSongReachesIt) {
    s.perfRecord.knobValue[0] = 40;
    initKnobAutomation(s.automation.knobAutomation, s.perfRecord.knobValue);
    panel.Click(RecButton, 0);
    for (int i = 0; i < 3; ++i) panel.Click(FwdStep, 0);
    panel.MouseDown(knobSprite, 0, left(100));
    panel.MouseMove(knobSprite, 0, left(41));  // +10
    panel.Click(RecButton, 0);
    panel.MouseDown(ResetButton, 0, left(0));
    EXPECT_EQ(s.perfRecord.knobValue[0], 40);
    t.log.clear();

    panel.Click(playSongButton, 0);
    const uint32_t run = s.liveRun;
    for (int32_t step = 0; step < 5; ++step) {
        engineWindowProc(core, {WM_ENGINE_STEP, step, 0, run});
    }
    std::vector<int32_t> knob0;
    for (const Call& c : t.log.named("PrepareController32")) {
        if (c.args[0] == 0) knob0.push_back(c.args[1]);
    }
    // Sent at the start, then at the recorded step and the step after it.
    EXPECT_EQ(knob0, (std::vector<int32_t>{40, 50, 40}));
    EXPECT_EQ(s.automation.knobAutomation.at(3, 0), 50);
    EXPECT_EQ(s.automation.knobAutomation.at(4, 0), 40);
    EXPECT_EQ(s.perfRecord.knobValue[0], 40);
}

}  // namespace
}  // namespace kelmora
