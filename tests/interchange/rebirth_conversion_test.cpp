#include "rebirth_conversion.h"

#include <gtest/gtest.h>

namespace kelmora {
namespace {

TEST(RebirthConversion, BassLineSteps) {
    const struct {
        const char* row;
        RebirthRecord bytes;
        Step103 expected;  // note, noteOn, up, down, spare, accent
    } rows[] = {
        {"plain note", {5, 0, 0, 0}, {5, kTrue, kFalse, kFalse, 0, kFalse}},
        {"rest", {5, 0, 0, 1}, {5, kFalse, kFalse, kFalse, 0, kFalse}},
        {"other bits of byte 3 are not a rest",
         {5, 0, 0, 2},
         {5, kTrue, kFalse, kFalse, 0, kFalse}},
        {"octave up", {0, 0, 4, 0}, {0, kTrue, kTrue, kFalse, 0, kFalse}},
        {"octave down and accent", {12, 0, 10, 0}, {12, kTrue, kFalse, kTrue, 0, kTrue}},
        {"both octaves play neither", {3, 0, 12, 0}, {3, kTrue, kFalse, kFalse, 0, kFalse}},
        {"all flags", {3, 0, 15, 1}, {3, kFalse, kFalse, kFalse, 0, kTrue}},
        {"byte 1 is not read", {7, 255, 0, 0}, {7, kTrue, kFalse, kFalse, 0, kFalse}},
        {"note above the octave held to 12", {13, 0, 0, 0}, {12, kTrue, kFalse, kFalse, 0, kFalse}},
        {"note far out held to 12", {200, 0, 0, 0}, {12, kTrue, kFalse, kFalse, 0, kFalse}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        RebirthBassLinePattern from;
        from.step[9] = r.bytes;
        Pattern103 to;
        to.step[9].spare = 77;
        convertPatternToKelmora(from, to);
        Step103 expected = r.expected;
        expected.spare = 77;
        const Step103& got = to.step[9];
        EXPECT_EQ((std::array{got.note, got.noteOn, got.up, got.down, got.spare, got.accent}),
                  (std::array{expected.note, expected.noteOn, expected.up, expected.down,
                              expected.spare, expected.accent}));
    }
}

TEST(RebirthConversion, LoopPointFollowsTheLengthAndTheRestStays) {
    for (const int length : {1, 7, 16}) {
        SCOPED_TRACE(length);
        RebirthBassLinePattern from;
        from.length = length;
        Pattern103 to;
        to.patch = 42;
        convertPatternToKelmora(from, to);
        EXPECT_EQ(to.loopPoint, length - 1);
        EXPECT_EQ(to.patch, 42);

        RebirthDrumPattern drums;
        drums.length = length;
        Pattern109 drumTo;
        drumTo.drumNote = {36, 38, 39, 42, 44, 46, 48, 50};
        convertPatternToKelmora(drums, drumTo);
        EXPECT_EQ(drumTo.loopPoint, length - 1);
        EXPECT_EQ(drumTo.drumNote, (std::array<int16_t, 8>{36, 38, 39, 42, 44, 46, 48, 50}));
    }
}

// Hits of one lane, step 0 first, as a string of 'x' and '.'.
std::string laneHits(const Pattern109& p, std::size_t lane) {
    std::string hits;
    for (const Step109& s : p.step) {
        EXPECT_TRUE(s.bOn[lane] == 0 || s.bOn[lane] == 255);
        hits += s.bOn[lane] == 255 ? 'x' : '.';
    }
    return hits;
}

TEST(RebirthConversion, DrumRowsIntoLanes) {
    RebirthDrumPattern from;
    // Each row gets a pattern of its own in byte 0: step `row % 4` of the first four.
    for (std::size_t row = 0; row < kRebirthDrumRows; ++row) {
        from.row[row] = {static_cast<uint8_t>(1u << (6 - 2 * (row % 4))), 0, 0, 0};
    }
    from.row[1] = {85, 42, 64, 1};   // BD: bits 6, 4, 2, 0 hit; bits 5, 3, 1 do not
    from.row[7] = {85, 85, 85, 85};  // MA/CP: no lane takes it
    Pattern109 to;
    for (Step109& s : to.step) s.bOn.fill(255);
    convertPatternToKelmora(from, to);

    const struct {
        std::size_t lane;
        const char* hits;
    } rows[] = {
        {0, "xxxx....x......x"},  // Bass from BD
        {1, "..x............."},  // Snare from SD (row 2)
        {2, "...x............"},  // Clap from LC/LT (row 3), not MA/CP
        {3, "...x............"},  // CHat1 from CH (row 11)
        {4, "..x............."},  // CHat2 from CL/RS (row 6)
        {5, "..x............."},  // OHat from OH (row 10)
        {6, ".x.............."},  // Drum 1 from CY (row 9)
        {7, "x..............."},  // accent from row 0
    };
    for (const auto& r : rows) {
        EXPECT_EQ(laneHits(to, r.lane), r.hits) << "lane " << r.lane;
    }
}

}  // namespace
}  // namespace kelmora
