#pragma once

#include <cstdint>
#include <optional>
#include <span>

// Where in a JACK cycle each message goes: at the frame where its ideal time falls, one period
// later.

namespace kelmora {

// One JACK cycle on the monotonic clock.
struct JackCycle {
    int64_t frames = 0;
    int64_t startNs = 0;
    int64_t lengthNs = 0;  // 0 = unknown: everything goes at once
    // One period at the sample rate: not the cycle's length, which JACK's estimate of the
    // period makes vary from cycle to cycle.
    int64_t delayNs = 0;
};

// JACK's estimate of when the cycle began and how long it lasts, on the monotonic clock.
struct JackCycleEstimate {
    int64_t startNs = 0;
    int64_t lengthNs = 0;
};

// How far JACK's estimate may lie from the driver's wake-up before the wake-up is taken instead:
// more than a driver woken late on a healthy machine is behind, far less than the spread of a
// sender that writes at the start of each cycle.
inline constexpr int64_t kCycleEstimateToleranceNs = 500'000;

// The driver's wake-up for the cycle: the time `nowNs` read in a process callback less the
// `framesSinceStart` JACK counts since then (jack_frames_since_cycle_start). JACK counts them from
// the wake-up itself, not from its filtered estimate, so a callback that runs late (behind other
// clients in the graph, or woken late) finds the same wake-up, to within the frame JACK rounds
// down.
int64_t driverWakeUpNs(int64_t nowNs, int64_t framesSinceStart, int64_t sampleRate);

// Whether JACK's estimate agrees with the driver's wake-up at `wakeUpNs`: its start within
// `startToleranceNs` of the wake-up, its length within the tolerance of one nominal period.
bool estimateAgrees(const JackCycleEstimate& estimate, int64_t wakeUpNs, int64_t periodNs,
                    int64_t startToleranceNs = kCycleEstimateToleranceNs);

// The cycle the driver woke up for at `wakeUpNs`. JACK's estimate is a filtered one: after an
// overrun it can be tens of milliseconds off and its period far too long, for seconds. So it is
// taken only while it agrees with the wake-up, within the tolerance, and its period with the
// nominal one; otherwise the cycle begins at the wake-up and lasts one period, and the estimate's
// error is never carried from one cycle to the next.
JackCycle placeCycle(int64_t frames, int64_t sampleRate,
                     const std::optional<JackCycleEstimate>& estimate, int64_t wakeUpNs);

// The frame of cycle `c` where a message due at `ns` plays, one period late: `frames` or more
// when it belongs to a later cycle, below 0 when it belonged to an earlier one.
int64_t frameOf(int64_t ns, const JackCycle& c);

// A 16th (six clocks) at the fastest tempo the engine plays (240 BPM) and at the slowest (40).
inline constexpr int64_t kShortestSixteenthNs = 62'500'000;
inline constexpr int64_t kLongestSixteenthNs = 375'000'000;

// How far behind its place a timed message may still play, at the start of the cycle: a 16th at
// the song's tempo (`sixteenthNs`), or two periods when that is longer. A hole up to that (a
// cycle lost or held up by a busy machine, at any period) costs the device a few clocks late,
// less than a restart would; a server that stalled for longer plays no heap of what was due
// meanwhile, and the device is brought in step.
int64_t missAfterNs(int64_t sixteenthNs, int64_t periodNs);

// Whether a message due at `ns` is further behind its place in cycle `c` than missAfterNs().
bool missedItsTime(int64_t ns, int64_t sixteenthNs, const JackCycle& c);

// The 16th at the tempo of the timing clock (0xF8, six to a 16th) a sender hands over, from the
// spacing of the clocks' ideal times, which is the tempo's while a run goes on. A spacing at no
// tempo the engine plays (a run's end, a grid moved on after the clock thread stalled) tells
// nothing, and Start, Continue, Stop and Song Position Pointer begin a run of clocks anew. Until
// two clocks came in a row, the shortest 16th. The sending thread's; no allocation.
class ClockSixteenth {
public:
    void handed(std::span<const uint8_t> message, int64_t idealNs);
    int64_t ns() const { return sixteenthNs_; }

private:
    std::optional<int64_t> lastClockNs_;
    int64_t sixteenthNs_ = kShortestSixteenthNs;
};

}  // namespace kelmora
