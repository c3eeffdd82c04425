#include "frame_clock.h"

#include <algorithm>
#include <cmath>

#include "timing.h"

namespace kelmora::bench {

FrameClock::FrameClock(const std::vector<test::JackReceiver::Cycle>& cycles, double sampleRate)
    : frameNs_(1e9 / sampleRate) {
    std::vector<double> frameZero;
    for (const test::JackReceiver::Cycle& c : cycles)
        frameZero.push_back(static_cast<double>(c.wakeUpNs) -
                            static_cast<double>(c.frame) * frameNs_);
    // Where each stretch begins: where the implied time leaves the level of the stretch so far (the
    // median of its last values) for the next kStayCycles cycles. The new level is that of those
    // cycles, so that the odd wake-ups around a restart stay in the stretch as outliers.
    std::vector<std::size_t> begins;
    std::vector<double> level;
    const auto off = [&](std::size_t i) {
        return std::abs(frameZero[i] - median(level)) > kStepNs;
    };
    const auto leaves = [&](std::size_t i) {
        if (i + kStayCycles > frameZero.size()) return false;
        for (std::size_t j = i; j < i + kStayCycles; ++j) {
            if (!off(j)) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < frameZero.size(); ++i) {
        if (level.empty() || leaves(i)) {
            begins.push_back(i);
            const auto from = frameZero.begin() + static_cast<std::ptrdiff_t>(i);
            level.assign(from, from + static_cast<std::ptrdiff_t>(
                                          std::min(kStayCycles, frameZero.size() - i)));
        } else if (!off(i)) {
            level.push_back(frameZero[i]);
            if (level.size() > 2 * kStayCycles) level.erase(level.begin());
        }
    }
    for (std::size_t b = 0; b < begins.size(); ++b) {
        const std::size_t end = b + 1 < begins.size() ? begins[b + 1] : frameZero.size();
        const std::vector<double> stretch(
            frameZero.begin() + static_cast<std::ptrdiff_t>(begins[b]),
            frameZero.begin() + static_cast<std::ptrdiff_t>(end));
        stretches_.push_back({cycles[begins[b]].frame, median(stretch)});
    }
}

int64_t FrameClock::timeOf(uint64_t frame) const {
    const auto after = std::ranges::upper_bound(stretches_, frame, {}, &Stretch::firstFrame);
    const Stretch& s = after == stretches_.begin() ? stretches_.front() : *std::prev(after);
    return std::llround(s.frameZeroNs + static_cast<double>(frame) * frameNs_);
}

}  // namespace kelmora::bench
