/*
 * Gives each strip control's picture size, frame size, direction and number of frames, and picks
 * the picture each knob uses.
 */
#include "strip_geometry.h"

namespace kelmora {

// For example, knob 7 gets picture 3, knob 11 gets picture 2, and knob 0 gets picture 1.
int knobImage(int k) {
    if (k == 1 || k == 7 || k == 12) return 3;
    if (k == 5 || k == 11 || k == 19) return 2;
    return 1;
}

// The index is ignored, so every instance of a control gets the same geometry.
StripGeometry stripGeometry(Control c, int) {
    switch (c) {
        case Control::SelEditPicture:
            return {138, 24, 69, false, 2};
        case Control::LEDBar:
            // 480 / 15 = 32 frames: 16 step frames, then 16 more that showStep selects for the
            // edited module.
            return {302, 480, 15, true, 32};
        case Control::accent:
        case Control::up:
        case Control::down:
        case Control::sel109:
        case Control::startStopButton:
            return {76, 28, 38, false, 2};
        case Control::DigitPatt:
            return {576, 16, 18, false, 32};
        case Control::knobSprite:
        case Control::knobTempo:
            // 1944 / 36 = 54 frames, one per knob position from lowest to highest.
            return {1944, 32, 36, false, 54};
        case Control::keys:
            // 896 / 64 = 14 frames: the 13 keys of the octave lit one at a time, then none.
            return {139, 896, 64, true, 14};
        case Control::step103:
            return {138, 592, 37, true, 16};
        case Control::Check1:
            return {36, 88, 44, true, 2};
        case Control::RwdStep:
        case Control::FwdStep:
            return {33, 36, 12, true, 3};
        case Control::ResetButton:
        case Control::prevButton:
        case Control::nextButton:
        case Control::stopButton:
        case Control::playSongButton:
        case Control::RecButton:
            return {35, 69, 23, true, 3};
        default:  // not a strip
            return {0, 0, 0, false, 0};
    }
}

}  // namespace kelmora
