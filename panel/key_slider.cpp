#include "key_slider.h"

namespace kelmora {

void kelmoraKeySlider::initKey(int32_t y, int32_t travel, int16_t min, int16_t max, int16_t start) {
    kStartY = y;
    // A travel of 0 would divide by zero; the callers pass fixed positive travels.
    kTravel = travel > 0 ? travel : 1;
    kMin = min;
    kMax = max;
    kDefault = start;
}

int16_t kelmoraKeySlider::moveKey(int32_t y) const {
    const int32_t change = (kStartY - y) * (kMax - kMin) / kTravel;
    return static_cast<int16_t>(heldWithin(kDefault + change, kMin, kMax));
}

}  // namespace kelmora
