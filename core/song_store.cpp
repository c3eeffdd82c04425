/*
 * Reads and writes the per-module bar table. Each song step maps to a bar through barOf, and each
 * bar holds one bank and one pattern.
 */
#include "song_store.h"

#include <algorithm>

namespace kelmora {

void SongStore::setSongBar(int m, int32_t s, uint8_t bank, uint8_t patt) {
    SongCell& cell = songTable[m][barOf(s)];
    cell.bank = bank;
    cell.patt = patt;
}

void SongStore::setNextSongBar(int m, int32_t s, uint8_t bank, uint8_t patt) {
    if (barOf(s) == kBars - 1) return;
    SongCell& cell = songTable[m][barOf(s) + 1];
    cell.bank = bank;
    cell.patt = patt;
}

int16_t SongStore::getModuleTick(int m, int32_t s, int32_t length) const {
    const SongBars& bars = songTable[m];
    const int bar = barOf(s);
    int first = bar;
    while (first > 0 && bars[first - 1].patt == bars[bar].patt &&
           bars[first - 1].bank == bars[bar].bank) {
        --first;
    }
    // The count runs from the first of the unbroken bars holding this bank and pattern. With the
    // same pattern in bars 2 to 4 and 16 steps a bar, step 69 is 37 steps in, which is step 5 of a
    // 16-step pattern. A length of 0 counts as 1.
    const int32_t played = std::clamp(s, 0, kSongSteps - 1) - kStepsPerBar * first;
    return static_cast<int16_t>(played % std::max(length, 1));
}

void SongStore::fillSongBars(const std::array<uint8_t, kModules>& patt,
                             const std::array<uint8_t, kModules>& bank) {
    for (int m = 0; m < kModules; ++m) songTable[m].fill({patt[m], bank[m], 0});
}

}  // namespace kelmora
