/*
 * Gives a steady-clock timer and a median for summing up repeated benchmark runs.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Wall-clock times of repeated runs and their median.

namespace kelmora::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // values is a copy, so sorting leaves the caller's vector as it was. An even count averages
    // the two middle values: {1, 2, 3, 9} gives 2.5.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace kelmora::bench
