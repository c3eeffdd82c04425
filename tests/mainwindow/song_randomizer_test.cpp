/*
 * Tests randomizeSong through a fixture that puts the session in song mode at a chosen bar and
 * fills every song cell with {5, 2, 0}. It also swaps the session's random numbers for either a
 * fixed value or a counter yielding 0.0, 0.1, and so on, so draws are predictable. The tests cover
 * how the bar-count text is parsed and cut to the song, two draws per bar (bank, then pattern) for
 * each ticked module, and choices staying in range.
 */
#include "song_randomizer.h"

#include <gtest/gtest.h>

#include "test_core.h"

namespace kelmora {
namespace {

struct Fixture {
    test::TestCore t;
    Session& s = *t.session;
    int draws = 0;
    explicit Fixture(int bar, float number = -1.0F) {
        s.bSongMode = true;
        // The +5 places the position inside the bar rather than at its start. For example, bar 1
        // gives kStepsPerBar + 5, and randomizing then starts at bar 1.
        s.song.songTick = kStepsPerBar * bar + 5;
        for (int m = 0; m < kModules; ++m) {
            for (SongCell& cell : s.song.songTable[m]) cell = {5, 2, 0};
        }
        // A fixed number, or one that counts the draws: 0.0, 0.1, 0.2, ...
        s.randomNumbers.replaceWith([this, number] {
            // draws advances only in the counting branch, so with a fixed number it stays 0.
            return number >= 0 ? number : static_cast<float>(draws++ % 10) / 10.0F;
        });
    }
    // Counts module m's bars that differ from the fill value. A draw landing back on {5, 2, 0} is
    // not counted.
    int changedBars(int m) const {
        int changed = 0;
        for (const SongCell& cell : s.song.songTable[m])
            changed += cell == SongCell{5, 2, 0} ? 0 : 1;
        return changed;
    }
};

TEST(SongRandomizer, CountsAreBroughtWithinTheSong) {
    const struct {
        const char* text;
        int bar;  // 0-based
        int bars;
    } rows[] = {{"4", 0, 4},     {"0", 10, 1},     {"-3", 10, 1},
                {"2.5", 10, 2},  {"4", 998, 2},    {"1000", 0, 1000},
                {" 3 ", 500, 3}, {"1e10", 998, 2}, {"-99999", 10, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Fixture f(row.bar);
        ASSERT_TRUE(randomizeSong(f.t.core, row.text, {true, false, false}));
        // Only the first module is ticked, so each bar takes two draws. For example, "4" at bar
        // 998 yields 2 bars, as does "1e10", so counts stop at the song's end, 1000 bars. "0" and
        // negative counts become 1, and "2.5" becomes 2.
        EXPECT_EQ(f.draws, 2 * row.bars);
        EXPECT_TRUE(f.s.bDirty);
    }
}

TEST(SongRandomizer, TextsThatAreNoNumbersChangeNothing) {
    // Each text is rejected before any draw, dirty flag or logged call.
    for (const char* text : {"", "abc", "nan", "inf", "-inf", "4 bars"}) {
        SCOPED_TRACE(text);
        Fixture f(3);
        EXPECT_FALSE(randomizeSong(f.t.core, text, {true, true, true}));
        EXPECT_EQ(f.draws, 0);
        EXPECT_FALSE(f.s.bDirty);
        EXPECT_TRUE(f.t.log.calls().empty());
    }
}

TEST(SongRandomizer, DrawsBankThenPatternForTickedModulesInOrder) {
    Fixture f(1);
    ASSERT_TRUE(randomizeSong(f.t.core, "2", {true, false, true}));
    // Bar 1: 103A bank 0.0, pattern 0.1; 109 bank 0.2, pattern 0.3. Bar 2: 0.4 .. 0.7.
    EXPECT_EQ(f.s.song.songTable[0][1], (SongCell{0, 0, 0}));
    EXPECT_EQ(f.s.song.songTable[2][1], (SongCell{2, 0, 0}));
    EXPECT_EQ(f.s.song.songTable[0][2], (SongCell{4, 1, 0}));
    // The 109's draws for bar 2 (0.6, 0.7) land back on the fill value, so this cell reads as
    // unchanged though it was drawn.
    EXPECT_EQ(f.s.song.songTable[2][2], (SongCell{5, 2, 0}));
    EXPECT_EQ(f.changedBars(0), 2);
    // Module 1 was not ticked, so all its bars keep the fill.
    EXPECT_EQ(f.changedBars(1), 0);
    EXPECT_EQ(f.s.song.songTick, kStepsPerBar + 5);  // the position stays
}

TEST(SongRandomizer, ChoicesStayWithinBanksAndPatternsWhateverTheNumber) {
    // 1.0 sits at the top edge of the draws, yet bank must stay at most 3 and pattern at most 7.
    for (const float number : {0.0F, 0.999999F, 1.0F}) {
        Fixture f(0, number);
        ASSERT_TRUE(randomizeSong(f.t.core, "1", {true, true, true}));
        for (int m = 0; m < kModules; ++m) {
            EXPECT_LE(f.s.song.songTable[m][0].bank, 3);
            EXPECT_LE(f.s.song.songTable[m][0].patt, 7);
        }
    }
}

TEST(SongRandomizer, NoTickChangesNoBarButStillRefreshes) {
    Fixture f(0);
    ASSERT_TRUE(randomizeSong(f.t.core, "4", {false, false, false}));
    EXPECT_EQ(f.draws, 0);
    for (int m = 0; m < kModules; ++m) EXPECT_EQ(f.changedBars(m), 0);
    // With nothing ticked the refresh still reaches the log, unlike for rejected texts.
    EXPECT_FALSE(f.t.log.calls().empty());
}

}  // namespace
}  // namespace kelmora
