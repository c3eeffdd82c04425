#pragma once

#include <cstdint>

// Vertical mouse drags that turn travel into a value within a range: moving the mouse up raises
// the value. Mouse heights and their differences are taken in 32 bits, as a tall screen gives
// heights (in twips) beyond 16 bits; the result is held within its range.

namespace kelmora {

// value held within min..max; knob and tempo drags hold their values the same way.
constexpr int32_t heldWithin(int32_t value, int32_t min, int32_t max) {
    return value < min ? min : value > max ? max : value;
}

// The pattern digits' and the loop and patch readouts' drag: one drag at a time, each press
// replacing the last.
class kelmoraKeySlider {
public:
    // Begins a drag at height y; `travel` is the mouse travel that spans min..max.
    void initKey(int32_t y, int32_t travel, int16_t min, int16_t max, int16_t start);
    // The value for the mouse at height y: the start value plus the share of the range that the
    // travel from the press covers, truncated toward zero, so equal travel up and down changes
    // the value alike and a travel shorter than one share changes nothing.
    int16_t moveKey(int32_t y) const;

    int16_t kDefault = 0;  // the start value of the drag

private:
    int32_t kStartY = 0;
    int16_t kMin = 0;
    int16_t kMax = 0;
    int32_t kTravel = 1;
};

}  // namespace kelmora
