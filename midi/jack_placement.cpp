#include "jack_placement.h"

#include <cmath>
#include <cstdlib>

namespace kelmora {

int64_t driverWakeUpNs(int64_t nowNs, int64_t framesSinceStart, int64_t sampleRate) {
    if (sampleRate <= 0) return nowNs;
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
    const double offset = static_cast<double>(ns + c.delayNs - c.startNs) *
                          static_cast<double>(c.frames) / static_cast<double>(c.lengthNs);
    return std::llround(offset);
}

bool missedItsTime(int64_t ns, const JackCycle& c) {
    // Unknown: everything goes at once.
    return c.lengthNs != 0 && c.startNs - (ns + c.delayNs) > kMissedNs;
}

}  // namespace kelmora
