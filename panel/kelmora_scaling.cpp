/*
 * Adapts a panel layout measured in twips to the screen's twips per pixel. GraphicModeAdjust
 * scales the window size and then walks kAdjustSteps in table order. It applies the rule listed
 * for a control to every rectangle of that control: resize scales position and size, move scales
 * position only, and center scales the centre while keeping the size. belowTimeDisplay pins a
 * rectangle under the adapted timeDisplay. Every result is rounded to the nearest twip and stored
 * in 16 bits.
 */
#include "kelmora_scaling.h"

#include <array>

#include "rounding.h"

namespace kelmora {
namespace {

using enum Control;

// The four ways a rectangle can be adapted; GraphicModeAdjust switches on these for each table
// entry.
enum class Rule { resize, move, center, belowTimeDisplay };

struct AdjustStep {
    Control control;
    Rule rule;
};

// Containers and click areas are resized, backgrounds moved, readouts centred.
constexpr auto kAdjustSteps = std::to_array<AdjustStep>({
    {Image1, Rule::move},
    {ediSel, Rule::resize},
    {edi109, Rule::resize},
    {PatchID, Rule::center},
    {step103, Rule::resize},
    {SelEditPicture, Rule::resize},
    {sel103AButton, Rule::resize},
    {sel103BButton, Rule::resize},
    {step103A, Rule::resize},
    {step103B, Rule::resize},
    {keys, Rule::resize},
    {up, Rule::resize},
    {down, Rule::resize},
    {accent, Rule::resize},
    {sel109, Rule::resize},
    {LEDBar, Rule::resize},
    {step109LED, Rule::resize},
    {Offset109, Rule::center},
    {knobSprite, Rule::resize},
    {knobTempo, Rule::resize},
    {DigitPatt, Rule::resize},
    {bank109, Rule::resize},
    {bank103A, Rule::resize},
    {bank103B, Rule::resize},
    {LoopPt, Rule::center},
    {tempoBPM, Rule::center},
    {PlayHit, Rule::resize},
    {startStopButton, Rule::resize},
    {stopButton, Rule::resize},
    {playSongButton, Rule::resize},
    {RecButton, Rule::resize},
    {nextButton, Rule::resize},
    {FwdStep, Rule::resize},
    {RwdStep, Rule::resize},
    {Check1, Rule::resize},
    {ResetButton, Rule::resize},
    {prevButton, Rule::resize},
    {timeDisplay, Rule::center},
    {microDisplay, Rule::belowTimeDisplay},
    {UserTitle, Rule::center},
});
// The table needs exactly one entry per control kind; the assertion compares only the length.
static_assert(kAdjustSteps.size() == kControlKinds, "every control is adapted once");

// Multiplies first and rounds once, so no error builds up: factor 12 / 15 = 0.8 turns 1000 into
// 800.
int16_t scaled(double factor, int16_t value) {
    return static_cast<int16_t>(nearest(factor * value));
}

}  // namespace

// An inch is 1440 twips, so 96 dpi gives 15 and 120 dpi gives 12.
int16_t twipsPerPixel(double dotsPerInch) {
    return static_cast<int16_t>(nearest(1440.0 / dotsPerInch));
}

int16_t kelmoraScaling::resizeX(int16_t x) const {
    return scaled(xScale, x);
}

int16_t kelmoraScaling::resizeY(int16_t y) const {
    return scaled(yScale, y);
}

// Position is scaled through moveControl first, then width and height by the same factors.
void resizeControl(TwipRect& ctl, const kelmoraScaling& scaling) {
    moveControl(ctl, scaling);
    ctl.width = scaling.resizeX(ctl.width);
    ctl.height = scaling.resizeY(ctl.height);
}

void moveControl(TwipRect& ctl, const kelmoraScaling& scaling) {
    ctl.left = scaling.resizeX(ctl.left);
    ctl.top = scaling.resizeY(ctl.top);
}

// Integer halving drops the odd twip: left 100 and width 101 give 150.
int16_t getCenterX(const TwipRect& ctl) {
    return static_cast<int16_t>(ctl.left + ctl.width / 2);
}

int16_t getCenterY(const TwipRect& ctl) {
    return static_cast<int16_t>(ctl.top + ctl.height / 2);
}

// Only left and top change; w and h place the rectangle around the centre but are not stored.
void centerMove(TwipRect& ctl, int16_t cx, int16_t cy, int16_t w, int16_t h) {
    ctl.left = static_cast<int16_t>(cx - w / 2);
    ctl.top = static_cast<int16_t>(cy - h / 2);
}

// Example with factor 0.8: left 300 and width 200 give centre 400, scaled to 320, so left becomes
// 320 - 100 = 220 and the width stays 200.
void centerControl(TwipRect& ctl, const kelmoraScaling& scaling) {
    centerMove(ctl, scaling.resizeX(getCenterX(ctl)), scaling.resizeY(getCenterY(ctl)), ctl.width,
               ctl.height);
}

// The layout is taken by value and returned adapted, leaving the caller's copy unchanged.
PanelLayout GraphicModeAdjust(PanelLayout layout, const kelmoraScaling& scaling) {
    layout.width = scaling.resizeX(layout.width);
    layout.height = scaling.resizeY(layout.height);
    for (const AdjustStep& step : kAdjustSteps) {
        // A control may own several rectangles, and each one gets the same rule.
        for (TwipRect& ctl : layout.controls[controlIndex(step.control)]) {
            switch (step.rule) {
                case Rule::resize:
                    resizeControl(ctl, scaling);
                    break;
                case Rule::move:
                    moveControl(ctl, scaling);
                    break;
                case Rule::center:
                    centerControl(ctl, scaling);
                    break;
                case Rule::belowTimeDisplay: {
                    // Reads the first timeDisplay rectangle after it has already been centred,
                    // because timeDisplay precedes microDisplay in kAdjustSteps. Reordering the
                    // table would place the readout under the unscaled bar.
                    const TwipRect& bar = layout.at(timeDisplay, 0);
                    ctl.left = bar.left;
                    ctl.top = static_cast<int16_t>(bar.top + bar.height);
                    break;
                }
            }
        }
    }
    return layout;
}

}  // namespace kelmora
