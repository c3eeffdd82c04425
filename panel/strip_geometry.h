#pragma once

#include <array>
#include <cstdint>

#include "panel_controls.h"

// The image strips of the panel, in pixels: every look of a control in one picture, frames of
// one size side by side (horizontal) or one above the other (vertical). Frame n shows when the
// strip lies at -n x frameSize in its clipping container.

namespace kelmora {

struct StripGeometry {
    int16_t width;  // the whole picture
    int16_t height;
    int16_t frameSize;
    bool vertical;
    int16_t frames;  // frames in use, each whole
};

// The strip that control c shows; c must be a strip control.
StripGeometry stripGeometry(Control c, int index);

// The 109's step lamp, dark and lit: not a strip of the panel's design, drawn the same way.
constexpr StripGeometry kStepLampStrip = {32, 21, 16, false, 2};

// The number of the knob picture (1, 2 or 3) that knob k shows; the tempo knob shows picture 3.
int knobImage(int k);
constexpr int kTempoKnobImage = 3;

// Inside the keyboard picture: eight white keys across its width, the short black keys
// (semitones 1, 3, 6, 8, 10) centred on the joints between them.
constexpr double kWhiteKeyWidth = 139.0 / 8;
constexpr double kBlackKeyWidth = 10;
constexpr double kBlackKeyHeight = 38;
constexpr bool isBlackKey(int key) {
    return key == 1 || key == 3 || key == 6 || key == 8 || key == 10;
}
// For semitone 0..12: its white key, or for a black key the white key on its left.
constexpr std::array<int, 13> kWhiteKeyOf = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7};

// Inside the step buttons' picture: two rows of eight buttons.
constexpr double kStepButtonPitch = 1845.0 / 7 / 15;
constexpr int kStepButtonWidth = 15;
constexpr int kStepButtonHeight = 17;
constexpr int kStepButtonRowPitch = 20;

// Inside an LED bar and in the 109's lamp row: one lamp cell per step.
constexpr double kStepLampPitch = 282.0 / 15;
constexpr int kStepLampWidth = 16;
constexpr int kLedBarFirstLamp = 2;  // the lamp row lies 2 pixels right of the LED bars

}  // namespace kelmora
