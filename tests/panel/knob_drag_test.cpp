/*
 * Tests of knob and tempo dragging. knobDragValue and tempoDragValue turn a start value, a start
 * height and the current mouse height into a new value. knobFrame and tempoFrame pick the frame to
 * draw. The fixture tests drive MouseDown, MouseMove and PressLost on the panel. They check the
 * controller calls, song-mode automation, the tempo readout and the draw budget derived from the
 * tempo.
 */
#include "panel/knob_drag.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "panel/performance_panel.h"
#include "panel_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

// Upward travel raises the value by 127 per 750 px: 6 px gives 127 * 6 / 750 = 1.016, so 64
// becomes 65; 300 px up gives 50.8 more, which passes 127 and clamps.
TEST(KnobDragValue, FollowsTheMouseUpwardsRoundingHalvesToEvenAndClamps) {
    // start value, start y, mouse y, value
    const std::vector<std::tuple<int16_t, int16_t, float, int16_t>> cases = {
        {64, 400, 400, 64},    // no travel
        {64, 400, 394, 65},    // 6 px up: 1.016
        {64, 400, 409, 62},    // 9 px down: -1.524
        {0, 750, 0, 127},      // 750 px span the range
        {127, 0, 750, 0},      // and back
        {100, 500, 200, 127},  // 300 px up: clamped
        {100, 500, 344, 126},  // 156 px up: 126.4, inside again
        {10, 100, 500, 0},
    };
    for (const auto& [value, startY, y, expected] : cases) {
        EXPECT_EQ(knobDragValue(value, startY, y), expected) << value << " " << startY << " " << y;
    }
}

// The travel is scaled by 200 bpm per 750 px and truncated toward zero: 4 px gives 800 / 750 = 1
// and 3 px gives 600 / 750 = 0; results clamp to 40..240.
TEST(TempoDragValue, AddsTwoHundredBpmPer750PixelsTruncatingAndClamps) {
    const std::vector<std::tuple<int16_t, int16_t, float, int16_t>> cases = {
        {120, 400, 400, 120},      {120, 400, 397, 120},  // 600 / 750 truncates to 0
        {120, 400, 396, 121},      {120, 400, 404, 119},  // toward zero both ways
        {120, 400, 403, 120},      {40, 750, 0, 240},    {240, 0, 750, 40},
        {200, 400, 0, 240},        {60, 0, 400, 40},     {120, 400, 396.25f, 121},
        {120, 400, 399.995f, 120},  // 1.0 rounds to 1; 1 / 750 is 0
    };
    for (const auto& [value, startY, y, expected] : cases) {
        EXPECT_EQ(tempoDragValue(value, startY, y), expected) << value << " " << startY << " " << y;
    }
}

TEST(KnobFrames, ValuesAndTemposShowTheirFrames) {
    EXPECT_EQ(knobFrame(0), 0);
    EXPECT_EQ(knobFrame(64), 27);
    EXPECT_EQ(knobFrame(100), 42);
    EXPECT_EQ(knobFrame(127), 53);
    EXPECT_EQ(tempoFrame(40), 0);
    EXPECT_EQ(tempoFrame(140), 26);
    EXPECT_EQ(tempoFrame(240), 53);
}

using KnobDragTest = test::PanelFixture;

TEST_F(KnobDragTest, APatternModeDragSendsTheControllerAtOnceOnlyWhenTheValueChanges) {
    s.perfRecord.knobValue[7] = 64;
    // The press records the start height and value, and it selects the knob's module.
    panel.MouseDown(knobSprite, 7, left(200));
    EXPECT_EQ(s.editSel, 1);  // the knob's module is edited
    t.log.clear();

    panel.MouseMove(knobSprite, 7, left(197));     // 0.51: rounds to 1
    panel.MouseMove(knobSprite, 7, left(196.5f));  // still 65: nothing
    // 30 px up from 200 gives 127 * 30 / 750 = 5.08, so 64 + 5 = 69 and a second call.
    panel.MouseMove(knobSprite, 7, left(170));

    EXPECT_EQ(t.log.calls(),
              (std::vector<Call>{{"SetController32", {7, 65}}, {"SetController32", {7, 69}}}));
    EXPECT_EQ(view.frame(knobSprite, 7), knobFrame(69));
    EXPECT_TRUE(s.bDirty);
    // Each move is measured from the press, not from the last move, so the start height and value
    // stay as the press set them.
    EXPECT_EQ(s.perfRecord.dragStartY, 200);
    EXPECT_EQ(s.perfRecord.dragStartValue, 64);
}

TEST_F(KnobDragTest, OnlyTheLeftButtonDragsAndOnlyTheKnobWhosePressWasAccepted) {
    s.perfRecord.knobValue[0] = 10;
    s.perfRecord.knobValue[1] = 90;
    panel.MouseDown(knobSprite, 1, left(300));
    // A right-button press elsewhere is refused: no move may use knob 1's start value.
    panel.MouseDown(knobSprite, 0, {kRightButton, 0, 10, 100});
    EXPECT_EQ(s.editSel, 0);
    t.log.clear();

    // Knob 0 has no accepted left press, and the refused press dropped knob 1's drag, so none of
    // these moves may change a value or call the engine.
    panel.MouseMove(knobSprite, 0, left(50));
    panel.MouseMove(knobSprite, 1, left(50));
    panel.MouseMove(knobSprite, 1, {kLeftButton | kRightButton, 0, 10, 50});
    EXPECT_TRUE(t.log.calls().empty());
    EXPECT_EQ(s.perfRecord.knobValue[0], 10);

    panel.MouseDown(knobSprite, 0, left(100));
    panel.MouseMove(knobSprite, 1, left(0));  // another knob under a move changes nothing
    // 6 px up from 100 gives 1.016, which rounds to 1, so 10 becomes 11.
    panel.MouseMove(knobSprite, 0, left(94));
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"SetController32", {0, 11}}}));

    // A press whose release was lost drags no more.
    panel.PressLost();
    panel.MouseMove(knobSprite, 0, left(0));
    EXPECT_EQ(s.perfRecord.knobValue[0], 11);
}

TEST_F(KnobDragTest, SongModeDragsOnlyWhileRecordingAndRecordsAtTheSongPosition) {
    s.bSongMode = true;
    s.song.songTick = 37;
    s.perfRecord.knobValue[3] = 50;
    s.automation.knobAutomation.fillLane(3, 50);

    // In song mode without recording, the press and the drag are ignored: the value stays 50 and
    // nothing is prepared.
    panel.MouseDown(knobSprite, 3, left(100));
    panel.MouseMove(knobSprite, 3, left(0));
    EXPECT_EQ(s.perfRecord.knobValue[3], 50);
    EXPECT_TRUE(t.log.named("PrepareController32").empty());

    s.song.bSongRec = true;
    panel.MouseDown(knobSprite, 3, left(100));
    panel.MouseMove(knobSprite, 3, left(70));  // 5.08: 55
    EXPECT_EQ(t.log.named("PrepareController32"),
              (std::vector<Call>{{"PrepareController32", {3, 55}}}));
    // Only song tick 37 takes the new value, while tick 38 keeps the lane's 50; bKnobHeld[3] is
    // set as well.
    EXPECT_EQ(s.automation.knobAutomation.at(37, 3), 55);
    EXPECT_EQ(s.automation.knobAutomation.at(38, 3), 50);
    EXPECT_TRUE(s.automation.bKnobHeld[3]);
}

TEST_F(KnobDragTest, TheTempoDragRefreshesOnEveryMoveAndFlagsAChangeWhilePlaying) {
    s.perfRecord.tempo = 120;
    // The tempo drag starts at 400, so a move to 100 is 300 px up.
    panel.MouseDown(knobTempo, 0, left(400));
    panel.MouseMove(knobTempo, 0, left(100));  // +80
    EXPECT_EQ(s.perfRecord.tempo, 200);
    EXPECT_EQ(view.text(tempoBPM, 0), "200");
    EXPECT_EQ(view.frame(knobTempo, 0), tempoFrame(200));
    EXPECT_EQ(s.drawBudget, 37);  // ((60000 \ 200) \ 4) \ 2
    // While stopped, the tempo changes without tempoChanged being set.
    EXPECT_EQ(s.perfRecord.tempoChanged, kFalse);

    s.bPlaying = true;
    s.bDirty = false;
    panel.MouseMove(knobTempo, 0, left(100));  // the same tempo still counts as a change
    EXPECT_TRUE(s.bDirty);
    EXPECT_EQ(s.perfRecord.tempoChanged, kTrue);

    panel.MouseMove(knobTempo, 0, left(-2000));
    EXPECT_EQ(s.perfRecord.tempo, 240);
    EXPECT_EQ(s.drawBudget, 31);
    // A knob press ends the tempo drag.
    panel.MouseDown(knobSprite, 0, left(0));
    panel.MouseMove(knobTempo, 0, left(2000));
    // After the knob press, moves on the tempo knob leave the tempo at 240.
    EXPECT_EQ(s.perfRecord.tempo, 240);
}

TEST_F(KnobDragTest, RefreshTempoClampsAndDerivesTheDrawBudget) {
    const std::vector<std::tuple<int16_t, int16_t, int32_t>> cases = {
        {39, 40, 187}, {40, 40, 187}, {140, 140, 53}, {241, 240, 31}, {-5, 40, 187}};
    for (const auto& [tempo, shown, budget] : cases) {
        s.perfRecord.tempo = tempo;
        panel.refreshTempo();
        EXPECT_EQ(s.perfRecord.tempo, shown);
        EXPECT_EQ(view.text(tempoBPM, 0), std::to_string(shown));
        EXPECT_EQ(s.drawBudget, budget);
    }
}

TEST_F(KnobDragTest, RefreshAllRedrawsEveryKnobAndSendsItByTheModeOfTheCall) {
    for (int k = 0; k < kKnobs; ++k) s.perfRecord.knobValue[k] = static_cast<int16_t>(k * 6);
    // In pattern mode refreshAll sends each knob by SetController32 and draws its frame.
    panel.refreshAll();
    EXPECT_EQ(t.log.named("SetController32").size(), std::size_t{kKnobs});
    for (int k = 0; k < kKnobs; ++k) EXPECT_EQ(view.frame(knobSprite, k), knobFrame(k * 6));
    t.log.clear();
    s.bSongMode = true;
    // In song mode the same update goes out as PrepareController32; knob 19 carries 19 * 6 = 114.
    panel.midiKnobUpdate(19);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"PrepareController32", {19, 114}}}));
}

}  // namespace
}  // namespace kelmora
