#pragma once

#include <memory>

#include "core/session.h"

namespace kelmora::test {

// A session for exports: channels 1, 2 and 10, velocity 100, base note 36, no controller
// numbers, every pattern 16 steps long, silent and without a program, the drum voices on their
// usual notes, every knob at 100 over the whole song, 120 BPM.
std::unique_ptr<Session> exportSession();

// A song in which every step plays notes on all three modules and moves every knob, each knob
// with a controller number.
void fillBusySong(Session& s);

}  // namespace kelmora::test
