#include "midi/jack_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kelmora {
namespace {

constexpr int64_t kFrames = 256;
constexpr int64_t kRate = 48000;
constexpr int64_t kPeriodNs = kFrames * 1'000'000'000 / kRate;  // 5.333 ms

struct CycleCase {
    const char* what;
    std::optional<JackCycleEstimate> estimate;  // with the callback called at 1 s
    int64_t startNs;                            // of the cycle placed
    int64_t lengthNs;
};

TEST(JackPlacement, TakesJacksEstimateOnlyWhileItAgreesWithTheCallback) {
    constexpr int64_t called = 1'000'000'000;
    const std::vector<CycleCase> cases{
        {"healthy: called just after the estimated start",
         JackCycleEstimate{called - 40'000, kPeriodNs + 20}, called - 40'000, kPeriodNs + 20},
        {"called late within the tolerance", JackCycleEstimate{called - 450'000, kPeriodNs},
         called - 450'000, kPeriodNs},
        {"estimate 58 ms early", JackCycleEstimate{called - 58'000'000, kPeriodNs}, called,
         kPeriodNs},
        {"estimate 191 ms late", JackCycleEstimate{called + 191'000'000, kPeriodNs}, called,
         kPeriodNs},
        {"period estimated at 6.5 ms", JackCycleEstimate{called - 40'000, 6'500'000}, called,
         kPeriodNs},
        {"no estimate", std::nullopt, called, kPeriodNs},
    };
    for (const CycleCase& c : cases) {
        const JackCycle cycle = placeCycle(kFrames, kRate, c.estimate, called);
        EXPECT_EQ(cycle.startNs, c.startNs) << c.what;
        EXPECT_EQ(cycle.lengthNs, c.lengthNs) << c.what;
        EXPECT_EQ(cycle.delayNs, kPeriodNs) << c.what;
        EXPECT_EQ(cycle.frames, kFrames) << c.what;
    }
}

TEST(JackPlacement, PlacesAMessageAtItsFrameOnePeriodLater) {
    const JackCycle cycle{kFrames, 1'000'000'000, kPeriodNs, kPeriodNs};
    EXPECT_EQ(frameOf(1'000'000'000 - kPeriodNs, cycle), 0);
    EXPECT_EQ(frameOf(1'000'000'000 - kPeriodNs + 1'000'000, cycle), 48);
    EXPECT_EQ(frameOf(1'000'000'000, cycle), kFrames);                      // the next cycle's
    EXPECT_EQ(frameOf(1'000'000'000 - kPeriodNs - 1'000'000, cycle), -48);  // late
    EXPECT_EQ(frameOf(0, JackCycle{kFrames, 1'000'000'000, 0, 0}), 0);      // no rate: at once
}

// Cycles run every period on the monotonic clock while JACK's estimate of their start wanders off
// by up to 191 ms late and 58 ms early and back, as it does for seconds after an overrun. A
// message every millisecond, handed over 10 ms ahead, goes out in the first cycle where its frame
// lies inside it, as the process thread writes it. Heard where a receiver calls the frame (its
// callback's time plus the frame's offset), no message comes later than offset 0 of the first
// cycle that runs after its ideal time, plus the one period of delay, and none comes early by
// more than the tolerance: nothing of the estimate's error stays. (To the frame; a callback
// called this much after a healthy estimated start would add its lateness, up to the tolerance.)
TEST(JackPlacement, HoldsTheGridAtTheReceiversClockWhileTheEstimateIsWrong) {
    constexpr int64_t kFirstCallNs = 1'000'000'000;
    constexpr int kCycles = 600;
    const auto calledAt = [](int n) { return kFirstCallNs + n * kPeriodNs; };
    // The estimate's error over the cycles: right, then running ahead, then behind, then right.
    const auto estimateError = [](int n) -> int64_t {
        if (n < 100 || n >= 500) return 0;
        if (n < 300) return (n - 100) * 955'000;  // up to 191 ms late
        return -58'000'000 + (n - 300) * 290'000;
    };
    std::deque<int64_t> waiting;
    int64_t nextIdeal = kFirstCallNs;
    const int64_t frameNs = 1'000'000'000 / kRate;
    int heard = 0;
    for (int n = 0; n < kCycles; ++n) {
        const int64_t called = calledAt(n);
        while (nextIdeal <= called + 10'000'000) {
            waiting.push_back(nextIdeal);
            nextIdeal += 1'000'000;
        }
        const JackCycle cycle = placeCycle(
            kFrames, kRate,
            JackCycleEstimate{kFirstCallNs + n * kPeriodNs + estimateError(n), kPeriodNs}, called);
        while (!waiting.empty() && frameOf(waiting.front(), cycle) < kFrames) {
            const int64_t ideal = waiting.front();
            waiting.pop_front();
            const int64_t arrival =
                called + std::max<int64_t>(frameOf(ideal, cycle), 0) * (kPeriodNs / kFrames);
            int first = 0;
            while (calledAt(first) <= ideal) ++first;
            EXPECT_LE(arrival, calledAt(first) + kPeriodNs + frameNs) << "ideal " << ideal;
            EXPECT_GE(arrival, ideal + kPeriodNs - kCycleEstimateToleranceNs - frameNs)
                << "ideal " << ideal;
            ++heard;
        }
    }
    EXPECT_GT(heard, kCycles * 5);
}

}  // namespace
}  // namespace kelmora
