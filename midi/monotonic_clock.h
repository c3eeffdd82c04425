#pragma once

#include <time.h>

#include <cstdint>

namespace kelmora {

// Now on the monotonic clock, in nanoseconds: the clock the engine's ideal times are given on.
inline int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace kelmora
