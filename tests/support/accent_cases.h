#pragma once

#include <array>
#include <cstdint>

namespace kelmora::test {

// The accent rule, case by case, for a bass-line module whose velocity, or a drum voice whose
// level, is kAccentTestVelocity: the velocity of an accented and of a plain step at each value of
// the Accent knob (the bass line's own, or the 109's accent level). An Accent knob at 0 means no
// accent.
constexpr uint8_t kAccentTestVelocity = 90;

struct AccentCase {
    uint8_t accentKnob;
    uint8_t accented;
    uint8_t plain;
};

constexpr std::array<AccentCase, 4> kAccentCases = {{
    {0, kAccentTestVelocity, kAccentTestVelocity},
    {1, 1, kAccentTestVelocity},
    {64, 64, kAccentTestVelocity},
    {127, 127, kAccentTestVelocity},
}};

}  // namespace kelmora::test
