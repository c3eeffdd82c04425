#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jack_receiver.h"

namespace kelmora::bench {

// A regular clock of JACK's frames rebuilt from the driver's wake-ups, the clock a synth or a
// recorder in the same graph plays its frames on. While the driver's timing runs on, the wall time
// of frame 0 that each wake-up implies (wake-up less frame / rate) is the same, but for how late
// the driver woke; so each stretch between restarts of its timing (after an overrun) takes the
// median of its wake-ups' values. A stretch begins where the implied time leaves the level of the
// one before by more than kStepNs for kStayCycles cycles in a row: a wake-up late on its own, or a
// few, does not begin one.
class FrameClock {
public:
    static constexpr double kStepNs = 100'000;
    static constexpr std::size_t kStayCycles = 16;

    FrameClock(const std::vector<test::JackReceiver::Cycle>& cycles, double sampleRate);

    // The time of `frame` on the clock of the stretch it falls in, in ns on the monotonic clock.
    int64_t timeOf(uint64_t frame) const;
    std::size_t stretches() const { return stretches_.size(); }

private:
    struct Stretch {
        uint64_t firstFrame = 0;
        double frameZeroNs = 0;
    };

    double frameNs_;
    std::vector<Stretch> stretches_;  // in the order of their frames
};

}  // namespace kelmora::bench
