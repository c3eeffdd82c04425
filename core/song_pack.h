#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "knob_automation.h"
#include "song_store.h"

// The packed form of the song in the pattern-and-song file: the 3000 song cells, then each
// knob's automation as runs, one entry wherever the value changes.

namespace kelmora {

struct PackEntry {
    int32_t pos = 0;  // a cell's bank, or 16000 * knob + step of an automation change
    uint8_t val = 0;  // a cell's pattern, or the knob's value from that step on

    bool operator==(const PackEntry&) const = default;
};

constexpr int32_t kSongCells = kModules * kBars;
constexpr int32_t kMaxPackEntries = kSongCells + kKnobs * kSongSteps;

// The data entries: the cells module by module, then every knob's step 0 and each step whose
// value differs from the step before. No closing entry.
std::vector<PackEntry> packSongData(const SongTable& table, const KnobTrack& track);

// Whether the entries can be unpacked: all the cells, each bank within a byte, and at least
// one automation entry.
bool isPackedSong(std::span<const PackEntry> entries);

// Rebuilds the cells and the lanes from packed entries, brought into range (banks 0..3,
// patterns 0..7, values 0..127); changes nothing unless isPackedSong. Automation entries are
// consumed strictly in order; once they run out, the rest of that knob's lane holds its last
// value and the lanes of later knobs stay as they are.
void unpackSongData(std::span<const PackEntry> entries, SongTable& table, KnobTrack& track);

}  // namespace kelmora
