/*
 * Checks the flat entry list a song is packed into and read back from. The first kSongCells
 * entries hold the song table module by module, bar by bar, with the bank in pos and the pattern
 * beside it. Each later entry is a knob value at pos 16000 × knob + step: one at step 0 for every
 * knob, then one per change. Unpacking walks these entries with a single cursor, and isPackedSong
 * decides whether a list has this shape.
 */
#include "core/song_pack.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelmora {
namespace {

// kSongCells identical cell entries and no knob entries, so callers append whatever knob entries a
// case needs.
std::vector<PackEntry> cellsOf(int32_t bank, uint8_t patt) {
    return std::vector<PackEntry>(kSongCells, PackEntry{bank, patt});
}

TEST(PackSongData, StoresTheCellsThenEachKnobsChanges) {
    auto table = std::make_unique<SongTable>();
    (*table)[0][0] = {7, 3, 0};
    (*table)[2][999] = {5, 1, 9};
    KnobTrack track;
    track.fillLane(4, 30, 100);
    track.fillLane(19, 127, 15999);

    const std::vector<PackEntry> entries = packSongData(*table, track);

    // 3000 cells, one step-0 entry for each of the 20 knobs, then the changes at knob 4 step 100
    // and knob 19 step 15999, kept in knob order.
    ASSERT_EQ(entries.size(), 3000u + 20u + 2u);
    EXPECT_EQ(entries[0], (PackEntry{3, 7}));
    EXPECT_EQ(entries[1], (PackEntry{0, 0}));
    EXPECT_EQ(entries[2999], (PackEntry{1, 5}));  // the spare byte is not stored
    std::vector<PackEntry> changes(entries.begin() + 3000, entries.end());
    std::vector<PackEntry> expected;
    for (int k = 0; k < kKnobs; ++k) {
        expected.push_back({16000 * k, 0});
        if (k == 4) expected.push_back({16000 * 4 + 100, 30});
    }
    expected.push_back({16000 * 19 + 15999, 127});
    EXPECT_EQ(changes, expected);
}

TEST(UnpackSongData, TakesEntriesStrictlyInOrder) {
    std::vector<PackEntry> entries = cellsOf(2, 6);
    entries.push_back({0, 10});
    entries.push_back({16000 * 1 + 5, 20});
    entries.push_back({16000 * 1 + 3, 30});  // behind its predecessor: never matches
    entries.push_back({16000 * 2, 40});
    auto table = std::make_unique<SongTable>();
    KnobTrack track;
    for (int k = 0; k < kKnobs; ++k) track.fillLane(k, 55);

    unpackSongData(entries, *table, track);

    EXPECT_EQ((*table)[1][500], (SongCell{6, 2, 0}));
    EXPECT_EQ(track.at(15999, 0), 10);
    EXPECT_EQ(track.at(4, 1), 0);
    EXPECT_EQ(track.at(5, 1), 20);
    EXPECT_EQ(track.at(15999, 1), 20);
    // Once the cursor stalls on the out-of-order entry, the walk still writes every later lane
    // with 0, so knob 2 never gets its 40 and lanes 2 onward lose their 55.
    for (int k = 2; k < kKnobs; ++k) EXPECT_EQ(track.at(0, k), 0) << k;
}

TEST(UnpackSongData, LeavesTheKnobsAfterTheLastEntryAsTheyAre) {
    std::vector<PackEntry> entries = cellsOf(0, 0);
    for (int k = 0; k < 3; ++k) entries.push_back({16000 * k, 1});
    entries.push_back({16000 * 3 + 700, 90});
    KnobTrack track;
    for (int k = 0; k < kKnobs; ++k) track.fillLane(k, 55);
    auto table = std::make_unique<SongTable>();

    unpackSongData(entries, *table, track);

    EXPECT_EQ(track.at(699, 3), 0);  // a knob's value before its first entry
    EXPECT_EQ(track.at(700, 3), 90);
    EXPECT_EQ(track.at(15999, 3), 90);
    // Once the cursor has used up its entries no lane after knob 3 is written, which is where this
    // differs from the stalled cursor above.
    for (int k = 4; k < kKnobs; ++k) EXPECT_EQ(track.at(0, k), 55) << k;
}

TEST(IsPackedSong, NeedsEveryCellWithinAByteAndOneKnobEntry) {
    std::vector<PackEntry> entries = cellsOf(3, 7);
    // Exactly the cells with no knob entry is not enough.
    EXPECT_FALSE(isPackedSong(entries));
    entries.push_back({0, 0});
    EXPECT_TRUE(isPackedSong(entries));
    for (int32_t pos : {256, -1}) {
        std::vector<PackEntry> bad = entries;
        bad[1234].pos = pos;
        EXPECT_FALSE(isPackedSong(bad)) << pos;
    }
    entries[1234].pos = 255;  // taken, and brought into range when unpacked
    EXPECT_TRUE(isPackedSong(entries));
}

}  // namespace
}  // namespace kelmora
