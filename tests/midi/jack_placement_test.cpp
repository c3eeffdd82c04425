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

// A process callback called `lateNs` after the driver woke up at 1 s, reading JACK's clock and the
// frames counted since the wake-up as JACK gives them (rounded down), and the frame of cycle 1 s's
// placement where a message due 1 ms into the cycle before plays.
struct CycleCase {
    const char* what;
    int64_t lateNs;
    std::optional<JackCycleEstimate> estimate;
    int64_t startNs;  // of the cycle placed
    int64_t lengthNs;
    int64_t frame;  // of the message
};

TEST(JackPlacement, TakesJacksEstimateOnlyWhileItAgreesWithTheDriversWakeUp) {
    constexpr int64_t wokeUp = 1'000'000'000;
    // JACK's estimate a little before the wake-up, as a driver woken a little late makes it.
    constexpr JackCycleEstimate agreeing{wokeUp - 30'000, kPeriodNs};
    constexpr int64_t dueNs = wokeUp - 30'000 - kPeriodNs + 1'000'000;
    const std::vector<CycleCase> cases{
        {"healthy: called just after the wake-up", 125'000, agreeing, agreeing.startNs, kPeriodNs,
         48},
        {"called 1 ms late, the estimate agreeing with the wake-up", 1'000'000, agreeing,
         agreeing.startNs, kPeriodNs, 48},
        {"called 3 ms late, the estimate agreeing with the wake-up", 3'000'000, agreeing,
         agreeing.startNs, kPeriodNs, 48},
        {"estimate period slightly off", 125'000,
         JackCycleEstimate{wokeUp - 30'000, kPeriodNs + 20}, wokeUp - 30'000, kPeriodNs + 20, 48},
        {"estimate 0.45 ms early, within the tolerance", 125'000,
         JackCycleEstimate{wokeUp - 450'000, kPeriodNs}, wokeUp - 450'000, kPeriodNs, 68},
        {"estimate 0.45 ms late, within the tolerance", 125'000,
         JackCycleEstimate{wokeUp + 450'000, kPeriodNs}, wokeUp + 450'000, kPeriodNs, 25},
        {"estimate 58 ms early", 3'000'000, JackCycleEstimate{wokeUp - 58'000'000, kPeriodNs},
         wokeUp, kPeriodNs, 47},
        {"estimate 191 ms late", 3'000'000, JackCycleEstimate{wokeUp + 191'000'000, kPeriodNs},
         wokeUp, kPeriodNs, 47},
        {"estimate 0.6 ms early", 125'000, JackCycleEstimate{wokeUp - 600'000, kPeriodNs}, wokeUp,
         kPeriodNs, 47},
        {"period estimated at 6.5 ms", 125'000, JackCycleEstimate{wokeUp - 30'000, 6'500'000},
         wokeUp, kPeriodNs, 47},
        {"no estimate", 1'000'000, std::nullopt, wokeUp, kPeriodNs, 47},
    };
    for (const CycleCase& c : cases) {
        const int64_t framesSince = c.lateNs * kRate / 1'000'000'000;
        const int64_t wakeUp = driverWakeUpNs(wokeUp + c.lateNs, framesSince, kRate);
        const JackCycle cycle = placeCycle(kFrames, kRate, c.estimate, wakeUp);
        EXPECT_EQ(cycle.startNs, c.startNs) << c.what;
        EXPECT_EQ(cycle.lengthNs, c.lengthNs) << c.what;
        EXPECT_EQ(cycle.delayNs, kPeriodNs) << c.what;
        EXPECT_EQ(cycle.frames, kFrames) << c.what;
        EXPECT_EQ(frameOf(dueNs, cycle), c.frame) << c.what;
    }
}

// JACK counts whole frames since the wake-up: what it rounds away makes the wake-up read later,
// by less than a frame.
TEST(JackPlacement, ReadsTheWakeUpToTheFrameJackRoundsDown) {
    EXPECT_EQ(driverWakeUpNs(1'003'000'000, 144, kRate), 1'000'000'000);
    EXPECT_EQ(driverWakeUpNs(1'003'010'000, 144, kRate), 1'000'010'000);
    EXPECT_EQ(driverWakeUpNs(1'000'000'000, 0, 0), 1'000'000'000);  // no rate
}

TEST(JackPlacement, PlacesAMessageAtItsFrameOnePeriodLater) {
    const JackCycle cycle{kFrames, 1'000'000'000, kPeriodNs, kPeriodNs};
    EXPECT_EQ(frameOf(1'000'000'000 - kPeriodNs, cycle), 0);
    EXPECT_EQ(frameOf(1'000'000'000 - kPeriodNs + 1'000'000, cycle), 48);
    EXPECT_EQ(frameOf(1'000'000'000, cycle), kFrames);                      // the next cycle's
    EXPECT_EQ(frameOf(1'000'000'000 - kPeriodNs - 1'000'000, cycle), -48);  // late
    EXPECT_EQ(frameOf(0, JackCycle{kFrames, 1'000'000'000, 0, 0}), 0);      // no rate: at once
}

// A message whose place has passed still plays, at the cycle's start, when the hole before the
// cycle is up to a 16th at the tempo, or two periods when that is longer: so a cycle a busy
// machine lost or held up never restarts the device, whatever the period. One from further back,
// as a server that stalled leaves them, does not.
TEST(JackPlacement, AMessageMissesItsTimeOnlyWhenFurtherBehindThanASixteenthAndTwoPeriods) {
    struct Case {
        const char* what;
        int64_t frames;
        int64_t rate;
        int bpm;
        int64_t lateNs;  // from its place to the cycle's start
        bool missed;
    };
    const std::vector<Case> cases{
        {"256 frames, 120 BPM: a 60 ms hiccup", 256, 48000, 120, 60'000'000, false},
        {"256 frames, 120 BPM: a 16th", 256, 48000, 120, 125'000'000, false},
        {"256 frames, 120 BPM: past a 16th", 256, 48000, 120, 125'000'001, true},
        {"256 frames, 120 BPM: a 2.6 s stall", 256, 48000, 120, 2'600'000'000, true},
        {"256 frames, 240 BPM: past a 16th", 256, 48000, 240, 62'500'001, true},
        {"256 frames, 40 BPM: a 16th", 256, 48000, 40, 375'000'000, false},
        {"2048 frames at 44.1 kHz, 240 BPM: one lost cycle", 2048, 44100, 240, 46'439'909, false},
        {"2048 frames at 44.1 kHz, 240 BPM: two periods", 2048, 44100, 240, 92'879'818, false},
        {"2048 frames at 44.1 kHz, 240 BPM: past two periods", 2048, 44100, 240, 92'879'819, true},
        {"2048 frames at 44.1 kHz, 120 BPM: a 60 ms hiccup", 2048, 44100, 120, 60'000'000, false},
        {"2048 frames at 44.1 kHz, 120 BPM: past a 16th", 2048, 44100, 120, 125'000'001, true},
        {"4096 frames, 240 BPM: two periods", 4096, 48000, 240, 170'666'666, false},
        {"4096 frames, 240 BPM: past two periods", 4096, 48000, 240, 170'666'667, true},
    };
    for (const Case& c : cases) {
        const int64_t periodNs = c.frames * 1'000'000'000 / c.rate;
        const JackCycle cycle{c.frames, 1'000'000'000, periodNs, periodNs};
        const int64_t frameZero = cycle.startNs - periodNs;
        const int64_t sixteenthNs = 15'000'000'000 / c.bpm;
        EXPECT_EQ(missedItsTime(frameZero - c.lateNs, sixteenthNs, cycle), c.missed) << c.what;
        EXPECT_FALSE(missedItsTime(frameZero + 1'000'000, sixteenthNs, cycle)) << c.what;
    }
    // No rate: everything goes at once.
    EXPECT_FALSE(missedItsTime(0, kShortestSixteenthNs, JackCycle{kFrames, 1'000'000'000, 0, 0}));
}

// The 16th a sender's port allows is the tempo's, as the spacing of the clocks it is handed
// tells: the shortest until two clocks came in a row; a tempo change is followed at its next
// clock; a run's end and a grid moved on tell nothing, and a new run's first clock is no spacing.
TEST(JackPlacement, TakesTheSixteenthFromTheSpacingOfTheClock) {
    const std::vector<uint8_t> clock{0xF8};
    const std::vector<uint8_t> note{0x90, 60, 100};
    ClockSixteenth sixteenth;
    EXPECT_EQ(sixteenth.ns(), kShortestSixteenthNs);
    sixteenth.handed(clock, 0);
    sixteenth.handed(note, 20'833'333);
    EXPECT_EQ(sixteenth.ns(), kShortestSixteenthNs);
    // 120 BPM, as the engine rounds each tick's time.
    sixteenth.handed(clock, 20'833'333);
    EXPECT_EQ(sixteenth.ns(), 124'999'998);
    sixteenth.handed(clock, 41'666'667);
    EXPECT_EQ(sixteenth.ns(), 125'000'004);
    // 40 BPM from here.
    sixteenth.handed(clock, 104'166'667);
    EXPECT_EQ(sixteenth.ns(), kLongestSixteenthNs);
    // The clock thread stalled: the grid moved on by 300 ms.
    sixteenth.handed(clock, 466'666'667);
    EXPECT_EQ(sixteenth.ns(), kLongestSixteenthNs);
    // Stopped, and a run at 240 BPM begins 11 ms later.
    sixteenth.handed(std::vector<uint8_t>{0xFC}, 466'666'667);
    sixteenth.handed(std::vector<uint8_t>{0xFA}, 477'666'667);
    sixteenth.handed(clock, 477'666'667);
    EXPECT_EQ(sixteenth.ns(), kLongestSixteenthNs);
    sixteenth.handed(clock, 488'083'334);
    EXPECT_EQ(sixteenth.ns(), 62'500'002);
    // A join: Song Position Pointer and Continue 20 ms after a clock, then the clock.
    sixteenth.handed(std::vector<uint8_t>{0xF2, 4, 0}, 508'083'334);
    sixteenth.handed(std::vector<uint8_t>{0xFB}, 508'083'334);
    sixteenth.handed(clock, 508'083'334);
    EXPECT_EQ(sixteenth.ns(), 62'500'002);
}

// The driver wakes up every period on the monotonic clock while JACK's estimate of the cycles'
// starts wanders off by up to 191 ms late and 58 ms early and back, as it does for seconds after
// an overrun. A message every millisecond, handed over 10 ms ahead, goes out in the first cycle
// where its frame lies inside it, as the process thread writes it. Heard on a regular clock of the
// wake-ups (the wake-up plus the frame's offset), no message comes later than offset 0 of the
// first cycle that begins after its ideal time, plus the one period of delay, and none comes early
// by more than the tolerance: nothing of the estimate's error stays. (To the frame; an estimate
// this far off the wake-up would still be taken, moving the cycle by up to the tolerance.)
TEST(JackPlacement, HoldsTheGridOnTheDriversWakeUpsWhileTheEstimateIsWrong) {
    constexpr int64_t kFirstWakeUpNs = 1'000'000'000;
    constexpr int kCycles = 600;
    const auto wokeUpAt = [](int n) { return kFirstWakeUpNs + n * kPeriodNs; };
    // The estimate's error over the cycles: right, then running ahead, then behind, then right.
    const auto estimateError = [](int n) -> int64_t {
        if (n < 100 || n >= 500) return 0;
        if (n < 300) return (n - 100) * 955'000;  // up to 191 ms late
        return -58'000'000 + (n - 300) * 290'000;
    };
    std::deque<int64_t> waiting;
    int64_t nextIdeal = kFirstWakeUpNs;
    const int64_t frameNs = 1'000'000'000 / kRate;
    int heard = 0;
    for (int n = 0; n < kCycles; ++n) {
        const int64_t wakeUp = wokeUpAt(n);
        while (nextIdeal <= wakeUp + 10'000'000) {
            waiting.push_back(nextIdeal);
            nextIdeal += 1'000'000;
        }
        const JackCycle cycle = placeCycle(
            kFrames, kRate,
            JackCycleEstimate{kFirstWakeUpNs + n * kPeriodNs + estimateError(n), kPeriodNs},
            wakeUp);
        while (!waiting.empty() && frameOf(waiting.front(), cycle) < kFrames) {
            const int64_t ideal = waiting.front();
            waiting.pop_front();
            const int64_t arrival =
                wakeUp + std::max<int64_t>(frameOf(ideal, cycle), 0) * (kPeriodNs / kFrames);
            int first = 0;
            while (wokeUpAt(first) <= ideal) ++first;
            EXPECT_LE(arrival, wokeUpAt(first) + kPeriodNs + frameNs) << "ideal " << ideal;
            EXPECT_GE(arrival, ideal + kPeriodNs - kCycleEstimateToleranceNs - frameNs)
                << "ideal " << ideal;
            ++heard;
        }
    }
    EXPECT_GT(heard, kCycles * 5);
}

}  // namespace
}  // namespace kelmora
