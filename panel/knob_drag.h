#pragma once

#include <cstdint>

// The arithmetic of the knob and tempo drags: moving the mouse up raises the value.

namespace kelmora {

constexpr int kMinTempo = 40;
constexpr int kMaxTempo = 240;

// The knob value (0..127) with the mouse at y, for a drag that started at startY with
// startValue: 750 pixels of travel span the whole range.
int16_t knobDragValue(int16_t startValue, int16_t startY, float y);

// The tempo (40..240 BPM) with the mouse at y: 750 pixels of travel add 200 BPM.
int16_t tempoDragValue(int16_t startValue, int16_t startY, float y);

}  // namespace kelmora
