/*
 * Tests SongStore's position and table helpers directly. The tick wraps after 16000 steps, bar 999
 * counts as its own next bar, and a module's tick is counted from the start of its current run of
 * identical cells. Filling the table rewrites every cell, spare byte included.
 */
#include "core/song_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelmora {
namespace {

TEST(SongStore, SongTickLoopsAtTheSongEnd) {
    SongStore song;
    for (auto [from, to] : {std::pair{0, 1}, {15998, 15999}, {15999, 0}}) {
        song.songTick = from;
        song.incSongTick();
        EXPECT_EQ(song.songTick, to) << "from " << from;
    }
}

TEST(SongStore, TheLastBarIsItsOwnNextBar) {
    auto song = std::make_unique<SongStore>();
    // setSongBar and the next-bar getters take a step rather than a bar and use step / 16.
    song->setSongBar(1, 998 * 16, 1, 2);
    song->setSongBar(1, 999 * 16, 3, 7);
    EXPECT_EQ(song->getNextSongBank(1, 998 * 16 + 5), 3);
    EXPECT_EQ(song->getNextSongPatt(1, 998 * 16 + 5), 7);
    for (int32_t s : {999 * 16, 15999}) {
        EXPECT_EQ(song->getNextSongBank(1, s), 3);
        EXPECT_EQ(song->getNextSongPatt(1, s), 7);
    }

    const SongTable before = song->songTable;
    // The last bar has no following bar, so writing it changes nothing.
    song->setNextSongBar(1, 15999, 0, 4);
    EXPECT_EQ(song->songTable, before);

    // Step 95 is bar 5's last step, so the next bar is 6, and the cell stores pattern 6 then bank
    // 2.
    song->setNextSongBar(2, 5 * 16 + 15, 2, 6);
    EXPECT_EQ(song->songTable[2][6], (SongCell{6, 2, 0}));
    EXPECT_EQ(song->songTable[2][5], (SongCell{}));
    EXPECT_EQ(song->songTable[2][7], (SongCell{}));
}

TEST(SongStore, ModuleTickCountsFromTheStartOfTheRun) {
    struct Case {
        const char* name;
        SongCell bar3;  // bars 4..7 hold {2, 1}; every other bar {0, 0}
        int32_t step;
        int32_t length;
        int16_t expected;
    };
    const Case cases[] = {
        {"run from bar 4", {0, 0, 0}, 99, 12, 11},
        {"run reaching bar 0", {2, 1, 0}, 99, 12, 99 % 12},
        {"same pattern in another bank ends the run", {2, 3, 0}, 99, 12, 11},
        {"first bar of the run", {0, 0, 0}, 64 + 5, 4, 1},
        {"a length below 1 counts as 1", {0, 0, 0}, 99, 0, 0},
    };
    for (const Case& c : cases) {
        auto song = std::make_unique<SongStore>();
        for (int bar = 0; bar < 4; ++bar) song->songTable[0][bar] = {2, 1, 0};
        song->songTable[0][3] = c.bar3;
        for (int bar = 4; bar < 8; ++bar) song->songTable[0][bar] = {2, 1, 0};
        EXPECT_EQ(song->getModuleTick(0, c.step, c.length), c.expected) << c.name;
    }
}

TEST(SongStore, FillSongBarsClearsTheSpareBytes) {
    auto song = std::make_unique<SongStore>();
    song->songTable[1][500] = {7, 3, 9};
    // The first list lands in each module's first cell byte and the second list in its second
    // byte.
    song->fillSongBars({1, 2, 3}, {0, 1, 2});
    for (int m = 0; m < kModules; ++m) {
        for (const SongCell& cell : song->songTable[m]) {
            ASSERT_EQ(cell, (SongCell{static_cast<uint8_t>(m + 1), static_cast<uint8_t>(m), 0}));
        }
    }
}

}  // namespace
}  // namespace kelmora
