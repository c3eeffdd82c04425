#pragma once

#include <array>
#include <cstdint>

#include "perf_record.h"

// The song: a bank and pattern per module and bar, the song position and the song variables.

namespace kelmora {

constexpr int kBars = 1000;
constexpr int kStepsPerBar = 16;
constexpr int32_t kSongSteps = kBars * kStepsPerBar;  // song positions 0..15999

struct SongCell {
    uint8_t patt = 0;  // 0..7
    uint8_t bank = 0;  // 0..3
    uint8_t spare = 0;

    bool operator==(const SongCell&) const = default;
};

using SongBars = std::array<SongCell, kBars>;
using SongTable = std::array<SongBars, kModules>;

// The bar of song step s. Positions outside the song fall on its first or last bar.
constexpr int barOf(int32_t s) {
    return s < 0 ? 0 : s >= kSongSteps ? kBars - 1 : s / kStepsPerBar;
}

struct SongStore {
    SongTable songTable{};
    int32_t songTick = 0;        // song position 0..15999
    int16_t songTempo = 0;       // the tempo when the song variables were last reset
    bool bFileSongMode = false;  // song mode at the last save of this run
    bool bSongRec = false;
    std::array<bool, kModules> bBarChanged{};  // module's pattern chosen while recording
    bool bSongStarted = false;  // the next tick keeps the position instead of advancing it
    int32_t barJumpExtra = 0;   // extra bars of a bar jump while Shift is held
    bool bCopyFull = false;     // bars were copied into the song copy buffer since the last reset
    int32_t copyBars = 1;
    int32_t exportBars = 16;

    // Module m's cell in the bar of song step s.
    uint8_t getSongPatt(int m, int32_t s) const { return songTable[m][barOf(s)].patt; }
    uint8_t getSongBank(int m, int32_t s) const { return songTable[m][barOf(s)].bank; }
    void setSongBar(int m, int32_t s, uint8_t bank, uint8_t patt);
    // The cell of the following bar; the last bar is its own following bar.
    uint8_t getNextSongPatt(int m, int32_t s) const { return songTable[m][nextBar(s)].patt; }
    uint8_t getNextSongBank(int m, int32_t s) const { return songTable[m][nextBar(s)].bank; }
    // Nothing in the last bar.
    void setNextSongBar(int m, int32_t s, uint8_t bank, uint8_t patt);
    // Module m's step inside its pattern at song step s: a pattern kept over consecutive bars
    // runs on instead of restarting at each bar.
    int16_t getModuleTick(int m, int32_t s, int32_t length) const;
    // The song loops while it plays.
    void incSongTick() { songTick = songTick >= kSongSteps - 1 ? 0 : songTick + 1; }
    // Every bar of module m := (bank[m], patt[m]); spare bytes cleared.
    void fillSongBars(const std::array<uint8_t, kModules>& patt,
                      const std::array<uint8_t, kModules>& bank);

private:
    static int nextBar(int32_t s) { return barOf(s) == kBars - 1 ? kBars - 1 : barOf(s) + 1; }
};

}  // namespace kelmora
