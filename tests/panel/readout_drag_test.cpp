/*
 * Checks that dragging the loop or patch readout up or down updates only its shown text while
 * moving, and stores the value in the pattern and sends it to the engine on release. The fixture
 * points 103A at bank 1, pattern 4, with loop point 7 and no patch, and each test drives press,
 * move and release through the editing fixture. Song mode leaves the loop drag working but makes
 * the patch readout ignore the mouse.
 */
#include "editing_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

// 103A at bank 1, pattern 4; heights in pixels, 15 twips each.
struct ReadoutDragTest : test::EditingTest {
    ReadoutDragTest() {
        s.perfRecord.m103[0].currBank = 1;
        s.perfRecord.m103[0].currPatt = 4;
        s.editSel = 2;
        pattern().loopPoint = 7;
        pattern().patch = -1;
        // Redraws module 0's readouts so they show the values just set.
        panel.refresh103Patt(0);
    }
    Pattern103& pattern() { return s.perfRecord.m103[0].pattern[patternIndex(1, 4)]; }
};

TEST_F(ReadoutDragTest, LoopDragShowsTheLengthAndTheReleaseAppliesIt) {
    struct Case {
        float releaseY;  // pressed at 100
        int16_t button;
        int16_t loopPoint;
        const char* shown;
    };
    // 900 twips (60 pixels) span lengths 1..16: 4 pixels a step.
    const Case cases[] = {
        {100, kLeftButton, 7, "8"},     {96, kLeftButton, 8, "9"},   {104, kLeftButton, 6, "7"},
        {-2000, kLeftButton, 15, "16"}, {5000, kLeftButton, 0, "1"}, {60, kRightButton, 7, "8"},
    };
    // The readout shows loop point plus one: releasing at 96, 4 pixels above the press, gives loop
    // point 8 and shows "9"; far-off positions clamp at 16 and 1.
    for (const Case& c : cases) {
        // Each case starts again from loop point 7, a clean dirty flag and an empty log, because
        // the previous release changed all three.
        pattern().loopPoint = 7;
        panel.refresh103Patt(0);
        s.bDirty = false;
        t.log.clear();
        press(LoopPt, 0, 100);
        move(LoopPt, 0, c.releaseY, c.button);
        EXPECT_EQ(pattern().loopPoint, 7);  // stored only at the release
        release(LoopPt, 0, c.releaseY, c.button);
        EXPECT_EQ(pattern().loopPoint, c.loopPoint) << c.releaseY;
        EXPECT_EQ(view.text(LoopPt, 0), c.shown) << c.releaseY;
        EXPECT_EQ(engineCalls(), (std::vector<Call>{{"Set103Loop32", {0, 1, 4, c.loopPoint}}}));
        EXPECT_TRUE(s.bDirty);  // also when nothing changed
        // The edit selection moves to the dragged module, 0 here.
        EXPECT_EQ(s.editSel, 0);
    }
}

TEST_F(ReadoutDragTest, LoopDragWorksInSongModeAndOnThe109) {
    s.bSongMode = true;
    s.perfRecord.m109.currPatt = 3;
    panel.refresh109Patt(0);
    t.log.clear();
    press(LoopPt, 2, 0);
    // Moving 200 pixels down clamps at length 1, so the stored loop point is 0.
    move(LoopPt, 2, 200);
    EXPECT_EQ(view.text(LoopPt, 2), "1");
    release(LoopPt, 2, 200);
    EXPECT_EQ(engineCalls(), (std::vector<Call>{{"Set109Loop32", {0, 3, 0}}}));
    EXPECT_EQ(s.editSel, 2);
}

TEST_F(ReadoutDragTest, PatchDragRunsFromNoneTo127) {
    struct Case {
        float y;  // pressed at 100 on "NONE"
        const char* shown;
        int16_t patch;
    };
    // 1800 twips (120 pixels) span -1..127: each pixel a patch.
    const Case cases[] = {
        {100, "NONE", -1}, {99, "0", 0}, {90, "9", 9}, {-900, "127", 127}, {900, "NONE", -1}};
    // Moving to 90, 10 pixels above the press, steps from -1 to 9.
    for (const Case& c : cases) {
        // The previous case left its own value in the readout, so the drag is started from "NONE"
        // again.
        view.texts[{PatchID, 0}] = "NONE";
        s.bDirty = false;
        t.log.clear();
        press(PatchID, 0, 100);
        move(PatchID, 0, c.y);
        EXPECT_EQ(view.text(PatchID, 0), c.shown);
        EXPECT_EQ(pattern().patch, -1);
        release(PatchID, 0, c.y);
        EXPECT_EQ(pattern().patch, c.patch) << c.y;
        EXPECT_EQ(engineCalls(), (std::vector<Call>{{"Set103Patch32", {0, 1, 4, c.patch}}}));
        EXPECT_TRUE(s.bDirty);
        // Undoes the value the release stored, so the next case starts from no patch.
        pattern().patch = -1;
    }
}

TEST_F(ReadoutDragTest, PatchReadoutIgnoresTheMouseInSongMode) {
    s.bSongMode = true;
    press(PatchID, 0, 100);
    move(PatchID, 0, 0);
    release(PatchID, 0, 0);
    EXPECT_EQ(view.text(PatchID, 0), "NONE");
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_FALSE(s.bDirty);
    EXPECT_EQ(s.editSel, 2);
}

}  // namespace
}  // namespace kelmora
