#pragma once

#include <cstdint>
#include <functional>
#include <random>

// The program's one random generator: seeded once at start-up, drawn from by the pattern
// randomizers and the song randomizer. Tests replace its numbers with their own.

namespace kelmora {

class RandomNumbers {
public:
    void seed(uint64_t value) { engine_.seed(static_cast<std::mt19937::result_type>(value)); }
    // A uniform number in [0, 1).
    float next();
    // From now on the numbers come from `source`.
    void replaceWith(std::function<float()> source) { source_ = std::move(source); }

private:
    std::mt19937 engine_;
    std::function<float()> source_;
};

// A fresh number times `factor`, rounded to the nearest integer, halves to even.
int32_t randomTimes(RandomNumbers& random, int32_t factor);

// The integer part of a fresh number times `count`, kept within 0..count - 1 even when a
// number rounds up to 1.
int32_t randomBelow(RandomNumbers& random, int32_t count);

}  // namespace kelmora
