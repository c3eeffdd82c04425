#include "rebirth_conversion.h"

#include <algorithm>

namespace kelmora {
namespace {

constexpr uint8_t kOctaveDown = 8;
constexpr uint8_t kOctaveUp = 4;
constexpr uint8_t kAccent = 2;
constexpr uint8_t kRest = 1;
constexpr int kHighestNote = 12;

// The drum row each 109 lane takes its hits from: Bass BD, Snare SD, Clap LC/LT, CHat1 CH,
// CHat2 CL/RS, OHat OH, Drum 1 CY, and the accent lane the accent row. A row that carries two
// instruments is taken whole.
constexpr std::array<std::size_t, kDrumLanes> kLaneRow = {1, 2, 3, 11, 6, 10, 9, 0};

constexpr int16_t flag(bool on) {
    return on ? kTrue : kFalse;
}

}  // namespace

void convertPatternToKelmora(const RebirthBassLinePattern& from, Pattern103& to) {
    for (std::size_t s = 0; s < kSteps; ++s) {
        const RebirthRecord& b = from.step[s];
        Step103& step = to.step[s];
        step.note = static_cast<int16_t>(std::min<int>(b[0], kHighestNote));
        step.noteOn = flag((b[3] & kRest) == 0);
        const bool down = (b[2] & kOctaveDown) != 0;
        const bool up = (b[2] & kOctaveUp) != 0;
        step.down = flag(down && !up);
        step.up = flag(up && !down);
        step.accent = flag((b[2] & kAccent) != 0);
    }
    to.loopPoint = static_cast<int16_t>(std::clamp(from.length, 1, kSteps) - 1);
}

void convertPatternToKelmora(const RebirthDrumPattern& from, Pattern109& to) {
    for (std::size_t lane = 0; lane < kDrumLanes; ++lane) {
        const RebirthRecord& row = from.row[kLaneRow[lane]];
        for (std::size_t s = 0; s < kSteps; ++s) {
            const bool hit = (row[s / 4] >> (6 - 2 * (s % 4))) & 1;
            to.step[s].bOn[lane] = hit ? 255 : 0;
        }
    }
    to.loopPoint = static_cast<int16_t>(std::clamp(from.length, 1, kSteps) - 1);
}

}  // namespace kelmora
