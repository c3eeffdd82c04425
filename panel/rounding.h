#pragma once

#include <cmath>

namespace kelmora {

// The integer nearest to x, halves to the even integer (26.5 gives 26, 27.5 gives 28).
inline long nearest(double x) {
    return std::lrint(x);  // the default rounding mode is to nearest, ties to even
}

}  // namespace kelmora
