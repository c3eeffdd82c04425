#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "perf_record.h"
#include "song_store.h"

// The Edit menu's song and knob copy buffers. Neither is stored in a file nor cleared by a new
// document; only the song's bar count (SongStore::copyBars) follows song resets.

namespace kelmora {

struct SongCopyBuffer {
    int32_t copyStartBar = 0;
    std::array<SongCell, kBars> copyPatt{};  // bar copyStartBar + i of the source module
    // Step s of the copied bars, lane l: the source module's knob l. One zero step when the
    // copy holds no automation.
    std::vector<std::array<uint8_t, kDrumLanes>> copyKnobs =
        std::vector<std::array<uint8_t, kDrumLanes>>(1);
    int32_t copyKnobLast = 0;  // last copied automation step; 0 = no automation
    int16_t copyModule = 0;
};

// One bar of a module's knob automation: knobClip[s][l] is step s of lane l.
struct KnobClipboard {
    std::array<std::array<uint8_t, kDrumLanes>, kStepsPerBar> knobClip{};
    bool bKnobClipIs103 = false;
    bool bKnobClipFull = false;  // a bar was copied since start-up
};

}  // namespace kelmora
