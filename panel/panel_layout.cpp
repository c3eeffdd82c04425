/*
 * Builds the panel's designed geometry in twips: one rectangle per member of every control, the
 * text a readout starts with, and where the panel sits inside the main window. Most places are
 * fixed numbers. The keyboard keys and step buttons are computed from pixel sizes in
 * strip_geometry, converted at 15 twips to a pixel. Knob captions are derived from the knob
 * rectangles, so the knobs must be placed first. Member order in each control follows the module
 * order 103A, 103B, 109 wherever a control has one member per module.
 */
#include "panel_layout.h"

#include <algorithm>

#include "rounding.h"
#include "strip_geometry.h"

namespace kelmora {
namespace {

using enum Control;

// Also the divisor panelPlacement applies to its twips-per-pixel arguments.
constexpr int16_t kTwipsPerPixel = 15;
// Knob and lamp-button sizes shared by every knob and every amber or teal button.
constexpr int16_t kKnobWidth = 533;
constexpr int16_t kKnobHeight = 480;
constexpr int16_t kButtonWidth = 564;
constexpr int16_t kButtonHeight = 420;

// Converts a strip_geometry pixel size to whole twips, e.g. 14 pixels gives nearest(210.0), that
// is 210.
int16_t twips(double pixels) {
    return static_cast<int16_t>(nearest(pixels * kTwipsPerPixel));
}

// Narrows to int16_t; every value here lies inside the 9765 x 5985 panel, so each one fits.
TwipRect rect(int left, int top, int width, int height) {
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(width),
            static_cast<int16_t>(height)};
}

// The 109's knobs, voice buttons and note readouts share eight columns.
int16_t drumColumn(int v) {
    // Eight columns about 564 twips apart, running from 2655 at v = 0 to 6600 at v = 7.
    return static_cast<int16_t>(2655 + nearest(v * 3945.0 / 7));
}

// The knob captions sit above their knobs.
TwipRect captionAbove(const TwipRect& knob, int width, int height) {
    // Centred on the knob with integer halving, its bottom on the knob's top, e.g. a knob at left
    // 330 and width 533 with a 750-wide caption gives left 330 + 266 - 375 = 221.
    return rect(knob.left + knob.width / 2 - width / 2, knob.top - height, width, height);
}

// Thirteen keys, 0..12. A white key starts at its white-key slot. A black key is centred on the
// joint after the white key kWhiteKeyOf gives it. White keys are 960 twips high, the height of the
// keys picture.
void addKeys(std::vector<TwipRect>& keys, int left, int top) {
    for (int key = 0; key <= 12; ++key) {
        const double joint = kWhiteKeyWidth * (kWhiteKeyOf[key] + 1);
        keys.push_back(isBlackKey(key) ? rect(left + twips(joint - kBlackKeyWidth / 2), top,
                                              twips(kBlackKeyWidth), twips(kBlackKeyHeight))
                                       : rect(left + twips(kWhiteKeyWidth * kWhiteKeyOf[key]), top,
                                              twips(kWhiteKeyWidth), 960));
    }
}

// Two rows of eight, where s % 8 picks the column and s / 8 the row, e.g. s = 9 is column 1 of the
// second row.
void addStepButtons(std::vector<TwipRect>& steps, int left, int top) {
    for (int s = 0; s < 16; ++s) {
        steps.push_back(rect(left + twips(kStepButtonPitch * (s % 8)),
                             top + twips(kStepButtonRowPitch * (s / 8)), 225, 255));
    }
}

}  // namespace

// Knobs are filled before UserTitle because the captions read them through PanelLayout::at, which
// throws on a missing index.
PanelLayout designedLayout() {
    PanelLayout l;
    l.width = 9765;
    l.height = 5985;
    // Returns a reference into l, so assignment and push_back below fill the layout in place.
    auto at = [&l](Control c) -> std::vector<TwipRect>& { return l.controls[controlIndex(c)]; };

    at(Image1) = {rect(15, 0, 2535, 4770),      rect(2520, 0, 4755, 4770),
                  rect(7260, 0, 2550, 4770),    rect(15, 4755, 2535, 1230),
                  rect(2520, 4755, 4755, 1230), rect(7260, 4755, 2550, 1230)};
    // Index m covers module m's section. The 109's area stops at 4755, leaving the lower middle to
    // edi109.
    at(ediSel) = {rect(15, 0, 2535, 5985), rect(7260, 0, 2550, 5985), rect(2520, 0, 4755, 4755)};
    at(edi109) = {rect(2520, 4755, 4755, 1230)};
    // A larger target around the start/stop button.
    at(PlayHit) = {rect(6315, 5220, 780, 420)};

    at(SelEditPicture) = {rect(1095, 480, 1035, 360), rect(8190, 495, 1035, 360),
                          rect(5805, 1155, 1035, 360)};
    // Module 0 in the middle row, module 1 below it, module 2 above.
    at(LEDBar) = {rect(2625, 3960, 4470, 210), rect(2625, 4365, 4470, 210),
                  rect(2625, 3555, 4470, 210)};
    at(step103) = {rect(330, 3960, 2070, 555), rect(7380, 3960, 2070, 555)};
    at(keys) = {rect(345, 2880, 2085, 960), rect(7395, 2865, 2085, 960)};
    // Index 0 is the left (103A) panel and index 1 the right (103B), for down, accent and up
    // alike.
    at(down) = {rect(360, 2445, kButtonWidth, kButtonHeight),
                rect(7425, 2445, kButtonWidth, kButtonHeight)};
    at(accent) = {rect(1080, 2445, kButtonWidth, kButtonHeight),
                  rect(8145, 2445, kButtonWidth, kButtonHeight)};
    at(up) = {rect(1755, 2445, kButtonWidth, kButtonHeight),
              rect(8820, 2445, kButtonWidth, kButtonHeight)};
    for (int v = 0; v < 8; ++v) {
        at(sel109).push_back(rect(drumColumn(v), 2565, kButtonWidth, kButtonHeight));
    }
    // Pairs per module: 2m is the current readout and 2m + 1 the next, e.g. 7425 and 8100 belong
    // to module 1.
    for (int left : {390, 1070, 7425, 8100, 2700, 3375}) {
        at(DigitPatt).push_back(rect(left, 5115, 265, 240));
    }

    // Knobs 0, 2, 4 (6, 8, 10) on the upper row, 1, 3, 5 (7, 9, 11) below them.
    constexpr std::array<std::array<int, 3>, 2> k103Columns = {
        {{330, 1080, 1845}, {7410, 8160, 8910}}};
    // k / 6 picks the side, (k % 6) / 2 the column and k % 2 the row, e.g. k = 7 gives 7410 on the
    // lower row at 1950.
    for (int k = 0; k < 12; ++k) {
        const int left = k103Columns[k / 6][(k % 6) / 2];
        at(knobSprite).push_back(rect(left, k % 2 == 0 ? 1185 : 1950, kKnobWidth, kKnobHeight));
    }
    // Knobs 12..19 belong to the 109, one per drum column.
    for (int v = 0; v < 8; ++v) {
        at(knobSprite).push_back(rect(drumColumn(v), 1680, kKnobWidth, kKnobHeight));
    }
    at(knobTempo) = {rect(5175, 5175, kKnobWidth, kKnobHeight)};
    at(startStopButton) = {rect(6420, 5235, kButtonWidth, kButtonHeight)};

    at(Check1) = {rect(2670, 165, 540, 660)};
    at(ResetButton) = {rect(3255, 435, 530, 345)};
    at(prevButton) = {rect(3795, 435, 530, 345)};
    at(nextButton) = {rect(4335, 435, 530, 345)};
    at(stopButton) = {rect(4875, 435, 530, 345)};
    at(playSongButton) = {rect(5415, 435, 530, 345)};
    at(RecButton) = {rect(5955, 435, 530, 345)};
    at(RwdStep) = {rect(3810, 795, 495, 180)};
    at(FwdStep) = {rect(4350, 795, 495, 180)};

    // Sixteen lamps 282 twips apart, the last starting at 2655 + 282 * 15 = 6885.
    for (int s = 0; s < 16; ++s) at(step109LED).push_back(rect(2655 + 282 * s, 3015, 240, 315));

    // The 103 knobs take wider captions (750 x 195) than the 109's (570 x 180).
    for (int k = 0; k < 20; ++k) {
        const TwipRect& knob = l.at(knobSprite, k);
        at(UserTitle).push_back(k < 12 ? captionAbove(knob, 750, 195)
                                       : captionAbove(knob, 570, 180));
    }
    // Seven readouts, each 450 wide and centred under drum columns 0..6: left = column + 266 -
    // 225.
    for (int v = 0; v < 7; ++v) {
        at(Offset109).push_back(rect(drumColumn(v) + kKnobWidth / 2 - 225, 2190, 450, 240));
    }
    at(LoopPt) = {rect(390, 5460, 330, 240), rect(7425, 5460, 330, 240),
                  rect(2700, 5460, 330, 240)};
    at(PatchID) = {rect(1005, 5460, 525, 240), rect(8040, 5460, 525, 240)};
    at(tempoBPM) = {rect(5760, 5220, 480, 285)};
    at(timeDisplay) = {rect(6540, 405, 630, 300)};
    at(microDisplay) = {rect(6540, 705, 630, 195)};

    addStepButtons(at(step103A), 330, 3960);
    addStepButtons(at(step103B), 7380, 3960);
    addKeys(at(sel103AButton), 345, 2880);
    addKeys(at(sel103BButton), 7395, 2865);
    // Each of the three bank rows has its own pitch: 220, 210 and 230 twips.
    for (int b = 0; b < 4; ++b) {
        at(bank103A).push_back(rect(1470 + 220 * b, 5100, 240, 210));
        at(bank103B).push_back(rect(8550 + 210 * b, 5115, 240, 210));
        at(bank109).push_back(rect(3795 + 230 * b, 5115, 240, 210));
    }
    return l;
}

// Readouts not listed here start empty, e.g. UserTitle and microDisplay.
std::string designedText(Control c) {
    switch (c) {
        case Offset109:
            return "36";
        case LoopPt:
            return "16";
        case PatchID:
            return "NONE";
        case tempoBPM:
            return "140";
        case timeDisplay:
            return "1";
        default:
            return "";
    }
}

// With tx = ty = 15 and a 12000 x 9000 main window: left = 6000 - 4882 = 1118, top = (4500 - 2992)
// / 3 - 3 = 499. tx * (width / 2) is formed before dividing by 15, so tx = 12 scales the
// half-width by 12/15. A 9000-wide window gives -382, clamped to 0.
TwipPoint panelPlacement(int32_t mainWidth, int32_t mainHeight, const PanelLayout& panel,
                         int32_t tx, int32_t ty) {
    const int32_t left = mainWidth / 2 - (tx * (panel.width / 2)) / 15;
    const int32_t top = ((mainHeight / 2 - (ty * (panel.height / 2)) / 15) / 3) - 3 * (ty / 15);
    return {std::max(left, 0), std::max(top, 0)};
}

}  // namespace kelmora
