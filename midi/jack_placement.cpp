/*
 * Turns a JACK cycle's readings into a JackCycle on the monotonic clock and maps message times
 * onto its frames. placeCycle keeps JACK's filtered estimate only while estimateAgrees with the
 * wake-up from driverWakeUpNs, else starts at the wake-up for one period. frameOf and
 * missedItsTime read the resulting cycle, and ClockSixteenth supplies the 16th that missAfterNs
 * weighs.
 */
#include "jack_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelmora {

int64_t driverWakeUpNs(int64_t nowNs, int64_t framesSinceStart, int64_t sampleRate) {
    if (sampleRate <= 0) return nowNs;
    // At 48000 Hz, 96 frames since the wake-up subtract 96e9 / 48000 = 2,000,000 ns, and the
    // integer division truncates.
    return nowNs - framesSinceStart * 1'000'000'000 / sampleRate;
}

bool estimateAgrees(const JackCycleEstimate& estimate, int64_t wakeUpNs, int64_t periodNs,
                    int64_t startToleranceNs) {
    return std::abs(wakeUpNs - estimate.startNs) <= startToleranceNs &&
           std::abs(estimate.lengthNs - periodNs) <= kCycleEstimateToleranceNs;
}

JackCycle placeCycle(int64_t frames, int64_t sampleRate,
                     const std::optional<JackCycleEstimate>& estimate, int64_t wakeUpNs) {
    if (sampleRate <= 0) return {frames, wakeUpNs, 0, 0};
    const int64_t periodNs = frames * 1'000'000'000 / sampleRate;
    if (estimate.has_value() && estimateAgrees(*estimate, wakeUpNs, periodNs))
        return {frames, estimate->startNs, estimate->lengthNs, periodNs};
    return {frames, wakeUpNs, periodNs, periodNs};
}

int64_t frameOf(int64_t ns, const JackCycle& c) {
    if (c.lengthNs == 0) return 0;
    // Adding delayNs plays each message one period late: one due at startNs less delayNs lands on
    // frame 0.
    const double offset = static_cast<double>(ns + c.delayNs - c.startNs) *
                          static_cast<double>(c.frames) / static_cast<double>(c.lengthNs);
    return std::llround(offset);
}

int64_t missAfterNs(int64_t sixteenthNs, int64_t periodNs) {
    return std::max(sixteenthNs, 2 * periodNs);
}

// delayNs stands for the period here: with 5,333,333 ns periods and a 125 ms 16th, a message may
// lag 125 ms.
bool missedItsTime(int64_t ns, int64_t sixteenthNs, const JackCycle& c) {
    // Unknown: everything goes at once.
    return c.lengthNs != 0 && c.startNs - (ns + c.delayNs) > missAfterNs(sixteenthNs, c.delayNs);
}

void ClockSixteenth::handed(std::span<const uint8_t> message, int64_t idealNs) {
    if (message.size() == 3 && message[0] == 0xF2) lastClockNs_.reset();
    if (message.size() != 1) return;
    switch (message[0]) {
        case 0xF8:
            if (lastClockNs_) {
                // At 240 BPM clocks lie 10,416,666 ns apart, six make 62,499,996, which the slack
                // of 6 still admits.
                const int64_t sixteenth = 6 * (idealNs - *lastClockNs_);
                // The tempo's exact spacing is rounded to the nanosecond.
                if (sixteenth >= kShortestSixteenthNs - 6 && sixteenth <= kLongestSixteenthNs + 6)
                    sixteenthNs_ = sixteenth;
            }
            lastClockNs_ = idealNs;
            break;
        case 0xFA:
        case 0xFB:
        case 0xFC:
            lastClockNs_.reset();
            break;
        default:
            break;
    }
}

}  // namespace kelmora
