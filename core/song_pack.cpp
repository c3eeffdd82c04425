/*
 * Packs the song table and the knob automation lanes into one list of position/value entries, and
 * unpacks them again. Cells come first, module by module and bar by bar, so unpacking finds module
 * m, bar b at index kBars * m + b. The automation follows as the starts of runs, knob by knob.
 */
#include "song_pack.h"

#include <algorithm>

namespace kelmora {

std::vector<PackEntry> packSongData(const SongTable& table, const KnobTrack& track) {
    std::vector<PackEntry> entries;
    entries.reserve(kMaxPackEntries);
    for (const SongBars& bars : table) {
        for (const SongCell& cell : bars) entries.push_back({cell.bank, cell.patt});
    }
    for (int k = 0; k < kKnobs; ++k) {
        const std::span<const uint8_t> lane = track.lane(k);
        // Above every knob value, so each knob's step 0 is stored.
        int last = 255;
        for (int32_t s = 0; s < kSongSteps; ++s) {
            const uint8_t v = lane[static_cast<std::size_t>(s)];
            // For a lane of 5, 5, 7 on knob 1, this stores {kSongSteps + 0, 5} and {kSongSteps +
            // 2, 7}.
            if (v == last) continue;
            entries.push_back({k * kSongSteps + s, v});
            last = v;
        }
    }
    return entries;
}

bool isPackedSong(std::span<const PackEntry> entries) {
    if (entries.size() <= kSongCells) return false;
    return std::all_of(entries.begin(), entries.begin() + kSongCells,
                       [](const PackEntry& e) { return e.pos >= 0 && e.pos <= 255; });
}

void unpackSongData(std::span<const PackEntry> entries, SongTable& table, KnobTrack& track) {
    if (!isPackedSong(entries)) return;
    const std::size_t count = entries.size();

    for (int m = 0; m < kModules; ++m) {
        for (int bar = 0; bar < kBars; ++bar) {
            const PackEntry& e = entries[static_cast<std::size_t>(kBars * m + bar)];
            SongCell& cell = table[m][bar];
            cell.bank = static_cast<uint8_t>(std::min(e.pos, 3));
            cell.patt = std::min<uint8_t>(e.val, 7);
        }
    }
    std::size_t next = kSongCells;
    for (int k = 0; k < kKnobs && next < count; ++k) {
        const std::span<uint8_t> lane = track.lane(k);
        uint8_t current = 0;
        for (int32_t s = 0; s < kSongSteps; ++s) {
            // An entry is taken only when its position is exactly the step being filled. Until
            // then the lane repeats the last value taken, which starts at 0 for each knob.
            if (next < count && entries[next].pos == k * kSongSteps + s) {
                current = std::min<uint8_t>(entries[next].val, 127);
                ++next;
            }
            lane[static_cast<std::size_t>(s)] = current;
        }
    }
}

}  // namespace kelmora
