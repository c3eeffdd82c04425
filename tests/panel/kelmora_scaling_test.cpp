/*
 * Tests of the panel's layout arithmetic. panelPlacement chooses where the panel sits inside the
 * main window for given window sizes and twips per pixel. kelmoraScaling, resizeControl,
 * moveControl, centerControl and GraphicModeAdjust then fit the designed layout to a screen with a
 * different twips-per-pixel ratio.
 */
#include "panel/kelmora_scaling.h"

#include <gtest/gtest.h>

namespace kelmora {
namespace {

TEST(PanelPlacement, CentresAcrossAndSitsHigh) {
    struct Case {
        int32_t mainWidth, mainHeight, tx, ty;
        TwipPoint expected;
    };
    const Case cases[] = {
        {12000, 9000, 15, 15, {1118, 499}},
        {9600, 7200, 12, 12, {895, 402}},  // ty \ 15 = 0: no 3-twip lift
        {12000, 5000, 15, 15, {1118, 0}},  // lower than the panel: top held at 0
        {6000, 4500, 15, 15, {0, 0}},      // smaller than the panel
    };
    const PanelLayout designed = designedLayout();
    for (const Case& c : cases) {
        const TwipPoint at = panelPlacement(c.mainWidth, c.mainHeight, designed, c.tx, c.ty);
        EXPECT_EQ(at.left, c.expected.left) << c.mainWidth << " x " << c.mainHeight;
        EXPECT_EQ(at.top, c.expected.top) << c.mainWidth << " x " << c.mainHeight;
    }
}

TEST(ScreenAdaptation, FifteenTwipsPerPixelChangesNothing) {
    // At 1440 twips per inch, 96 dots per inch gives 15 twips per pixel; at that ratio adapting
    // the designed layout must return it unchanged.
    EXPECT_EQ(twipsPerPixel(96), 15);
    EXPECT_EQ(GraphicModeAdjust(designedLayout(), kelmoraScaling(15, 15)), designedLayout());
}

TEST(ScreenAdaptation, TwelveTwipsPerPixelKeepsPixelsAndCentres) {
    EXPECT_EQ(twipsPerPixel(120), 12);
    const kelmoraScaling scaling(12, 12);
    // At 12 twips per pixel the factor is 12 / 15 = 0.8, so 13 gives 10.4 and 14 gives 11.2,
    // landing on 10 and 11.
    EXPECT_EQ(scaling.resizeX(13), 10);
    EXPECT_EQ(scaling.resizeX(14), 11);

    TwipRect area{7335, 300, 750, 600};
    resizeControl(area, scaling);
    // Every field is scaled by 0.8: 7335 to 5868, 300 to 240, 750 to 600 and 600 to 480.
    EXPECT_EQ(area, (TwipRect{5868, 240, 600, 480}));

    TwipRect picture{7335, 300, 750, 600};
    moveControl(picture, scaling);
    // Moving scales only the position; the size stays as designed.
    EXPECT_EQ(picture, (TwipRect{5868, 240, 750, 600}));

    TwipRect label{850, 400, 300, 200};  // centred at (1000, 500)
    centerControl(label, scaling);
    // The centre (1000, 500) scales to (800, 400); keeping the 300 by 200 size puts the corner at
    // (650, 300).
    EXPECT_EQ(label, (TwipRect{650, 300, 300, 200}));

    const PanelLayout adapted = GraphicModeAdjust(designedLayout(), scaling);
    EXPECT_EQ(adapted.width, 7812);
    EXPECT_EQ(adapted.height, 4788);
    EXPECT_EQ(adapted.at(Control::ediSel, 1), (TwipRect{5808, 0, 2040, 4788}));
    EXPECT_EQ(adapted.at(Control::knobSprite, 0), (TwipRect{264, 948, 426, 384}));
    EXPECT_EQ(adapted.at(Control::Image1, 1), (TwipRect{2016, 0, 4755, 4770}));
    const TwipRect& bar = adapted.at(Control::timeDisplay, 0);
    EXPECT_EQ(bar.width, 630);
    const TwipRect& step = adapted.at(Control::microDisplay, 0);
    // After adapting, the step display must still sit flush below the bar display.
    EXPECT_EQ(step.left, bar.left);
    EXPECT_EQ(step.top, bar.top + bar.height);
}

}  // namespace
}  // namespace kelmora
