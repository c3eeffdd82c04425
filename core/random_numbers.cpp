#include "random_numbers.h"

#include <algorithm>
#include <cmath>

namespace kelmora {

float RandomNumbers::next() {
    if (source_) return source_();
    // 24 random bits fill a float's fraction exactly, so the result never rounds up to 1.
    constexpr float kScale = 1.0F / 16777216.0F;
    return static_cast<float>(engine_() >> 8) * kScale;
}

int32_t randomTimes(RandomNumbers& random, int32_t factor) {
    // The default rounding mode is to nearest, ties to even.
    return static_cast<int32_t>(std::lrint(random.next() * static_cast<float>(factor)));
}

int32_t randomBelow(RandomNumbers& random, int32_t count) {
    const double scaled = std::floor(static_cast<double>(random.next()) * count);
    return static_cast<int32_t>(std::clamp(scaled, 0.0, static_cast<double>(count - 1)));
}

}  // namespace kelmora
