/*
 * Tests for the song-file reader, covering pattern lengths and the top bits kept in carrier bytes,
 * step and drum records, tempo, song length and knobs, song-track chunks and their event lists,
 * partial decoding of damaged input, and reading from a fifo. Each test builds a byte image with
 * RebirthFileBuilder, changes only the bytes it needs, and decodes it with decodeRebirthFile. It
 * then compares the decoded song with the values it wrote. The helpers below hold the decode steps
 * that the tests repeat.
 */
#include <gtest/gtest.h>

#include "rebirth_file_builder.h"
#include "rebirth_song.h"
#include "rebirth_song_tracks.h"
#include "temp_folder.h"
#include "unwritten_fifo.h"

namespace kelmora {
namespace {

using test::RebirthFileBuilder;
using test::trackData;

// Decoding that is not whole records a non-fatal failure, but the song is still returned so the
// caller's own checks run and show where the damage lies.
RebirthSong read(const RebirthFileBuilder& file) {
    const std::vector<uint8_t> bytes = file.bytes();
    RebirthFile decoded = decodeRebirthFile(bytes);
    EXPECT_TRUE(decoded.whole());
    return decoded.song;
}

// Whether the patterns decoded, and how many song-track chunks.
std::pair<bool, int> partsOf(std::span<const uint8_t> bytes) {
    const RebirthFile decoded = decodeRebirthFile(bytes);
    return {decoded.patternsDecoded, decoded.tracksDecoded};
}

// Regions 0 and 1 select the two bass line units and region 2 selects the drums. The returned
// reference points at one static vector that each call clears and refills, so a result must be
// used before the next call.
const std::vector<int>& lengthsOf(const RebirthSong& song, int region) {
    static std::vector<int> lengths;
    lengths.clear();
    for (int p = 0; p < kRebirthPatterns; ++p) {
        const auto i = static_cast<std::size_t>(p);
        lengths.push_back(region < 2
                              ? song.bassLine[static_cast<std::size_t>(region)].pattern[i].length
                              : song.drums[i].length);
    }
    return lengths;
}

// A length byte holds two patterns' lengths; the even pattern's top bit sits in the carrier that
// follows the byte, at the bit its distance from the carrier names.
TEST(RebirthReader, PatternLengthsAndTheirCarriers) {
    // In every row the carrier bit is one below the distance. For 435 and 438 the distance is 3,
    // so bit 2 is used. The odd length is the low nibble plus 1, and the even length is bits 4 to
    // 6 plus 8 for the carrier bit, plus 1. For example, 0x35 gives odd 5+1=6, and even 3+1=4
    // because bit 2 of 0xFB is clear.
    const struct {
        const char* row;
        int region;
        std::size_t data;  // offset of the length byte
        uint8_t value;
        std::size_t carrier;
        uint8_t carrierValue;
        int pattern;  // the even pattern of the pair
        int even;
        int odd;
    } rows[] = {
        {"zero byte, clear carrier", 0, 435, 0x00, 438, 0x00, 0, 1, 1},
        {"full halves, carrier bit 2", 0, 435, 0x7F, 438, 0x04, 0, 16, 16},
        {"other carrier bits ignored", 0, 435, 0x35, 438, 0xFB, 0, 4, 6},
        {"first byte of the second group, bit 6", 0, 439, 0x21, 446, 0x40, 6, 11, 2},
        {"byte before the carrier owns bit 0", 0, 445, 0x0F, 446, 0x01, 18, 9, 16},
        {"last byte takes bit 1 of the carrier after the gap", 0, 452, 0x50, 454, 0x02, 30, 14, 1},
        {"unit 1, first byte, bit 5", 1, 472, 0x10, 478, 0x20, 0, 10, 1},
        {"unit 1, last byte, bit 4 of 494", 1, 489, 0x7E, 494, 0x10, 30, 16, 15},
        {"drums, first byte, bit 1 of 510", 2, 508, 0x00, 510, 0x02, 0, 9, 1},
        {"drums, byte before 526", 2, 525, 0x73, 526, 0x01, 30, 16, 4},
        // Stored data is 7-bit: a top bit in the byte itself is not part of the length.
        {"top bit of a data byte ignored", 0, 436, 0xFF, 438, 0x00, 2, 8, 16},
        {"top bit and carrier", 2, 509, 0xF0, 510, 0x01, 2, 16, 1},
    };
    // Each row starts from a fresh builder, so only the length byte and the carrier differ from
    // the defaults, and only the one pair is checked.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        RebirthFileBuilder file;
        file.setByte(r.data, r.value);
        file.setByte(r.carrier, r.carrierValue);
        const std::vector<int>& lengths = lengthsOf(read(file), r.region);
        EXPECT_EQ(lengths[static_cast<std::size_t>(r.pattern)], r.even);
        EXPECT_EQ(lengths[static_cast<std::size_t>(r.pattern + 1)], r.odd);
    }
}

// The formula gives every length from 1 to 16 and shifts by one between regions. Pattern 0, for
// example, reads 1, 2 and 3 in regions 0, 1 and 2, so reading the wrong region changes the result.
TEST(RebirthReader, EveryLengthOfEveryRegionReadsBack) {
    RebirthFileBuilder file;
    for (int region = 0; region < 3; ++region) {
        for (int p = 0; p < kRebirthPatterns; ++p)
            file.setLength(region, p, (p * 7 + region) % 16 + 1);
    }
    const RebirthSong song = read(file);
    for (int region = 0; region < 3; ++region) {
        for (int p = 0; p < kRebirthPatterns; ++p) {
            EXPECT_EQ(lengthsOf(song, region)[static_cast<std::size_t>(p)],
                      (p * 7 + region) % 16 + 1)
                << "region " << region << " pattern " << p;
        }
    }
}

// Every record of every pattern holds its own bytes and every carrier byte holds a marker: a
// record read across a carrier at the wrong place shows the marker or a neighbour's byte.
TEST(RebirthReader, PatternRecordsStepOverCarriers) {
    RebirthFileBuilder file;
    // Carriers sit at every offset that is 6 mod 8 (438, 446, 510, 558…) up to 18868, where the
    // song-track chunks begin. 0xCC has its top bit set and no record byte written below does, so
    // a misplaced read cannot match.
    for (std::size_t offset = 6; offset < 18868; offset += 8) file.setByte(offset, 0xCC);
    const auto stepBytes = [](int unit, int p, int s) {
        // The first byte is kept under 128 by the modulo. Unit 1, pattern 3, step 5 gives
        // 64+6+5=75. The step, pattern and unit+1 bytes make each whole record unique.
        const int v = unit * 64 + p * 2 + s;  // distinct per unit, pattern and step
        return std::array<uint8_t, 4>{static_cast<uint8_t>(v % 128), static_cast<uint8_t>(s),
                                      static_cast<uint8_t>(p), static_cast<uint8_t>(unit + 1)};
    };
    const auto rowBytes = [](int p, int row) {
        return std::array<uint8_t, 4>{static_cast<uint8_t>(p), static_cast<uint8_t>(row),
                                      static_cast<uint8_t>(p + row), 0x55};
    };
    for (int p = 0; p < kRebirthPatterns; ++p) {
        for (int unit = 0; unit < 2; ++unit) {
            for (int s = 0; s < kRebirthSteps; ++s) file.setStep(unit, p, s, stepBytes(unit, p, s));
        }
        for (int row = 0; row < kRebirthDrumRows; ++row) file.setDrumRow(p, row, rowBytes(p, row));
    }
    const RebirthSong song = read(file);
    for (int p = 0; p < kRebirthPatterns; ++p) {
        const auto i = static_cast<std::size_t>(p);
        for (int unit = 0; unit < 2; ++unit) {
            for (int s = 0; s < kRebirthSteps; ++s) {
                // ASSERT stops at the first wrong record, so one misplaced carrier cannot flood
                // the output with thousands of failures.
                ASSERT_EQ(song.bassLine[static_cast<std::size_t>(unit)]
                              .pattern[i]
                              .step[static_cast<std::size_t>(s)],
                          stepBytes(unit, p, s))
                    << "unit " << unit << " pattern " << p << " step " << s;
            }
        }
        for (int row = 0; row < kRebirthDrumRows; ++row) {
            ASSERT_EQ(song.drums[i].row[static_cast<std::size_t>(row)], rowBytes(p, row))
                << "drum pattern " << p << " row " << row;
        }
    }
}

TEST(RebirthReader, TempoSongLengthAndKnobs) {
    RebirthFileBuilder file;
    file.setTempoMicros(0x0A1B2C);
    // Byte 153 counts 256s and byte 154 counts units, while the value 1 in byte 155 adds 128. The
    // expected length is 512+3+128=643.
    file.setByte(153, 2);
    file.setByte(154, 3);
    file.setByte(155, 1);
    file.setKnobs(0, {10, 20, 30, 40, 50});
    file.setKnobs(1, {127, 126, 125, 124, 200});
    // The carrier's low seven bits are all set, and the knobs must still read back unchanged,
    // including the 200 above 7 bits.
    file.setByte(558, 0x7F);  // a carrier among the knobs
    const RebirthSong song = read(file);
    EXPECT_EQ(song.tempoMicros, 0x0A1B2Cu);
    EXPECT_EQ(song.songLengthBars, 2 * 256 + 3 + 128);
    const RebirthKnobs& a = song.bassLine[0].knobs;
    EXPECT_EQ((std::array<int, 5>{a.cutoff, a.res, a.envMod, a.decay, a.accent}),
              (std::array<int, 5>{10, 20, 30, 40, 50}));
    const RebirthKnobs& b = song.bassLine[1].knobs;
    EXPECT_EQ((std::array<int, 5>{b.cutoff, b.res, b.envMod, b.decay, b.accent}),
              (std::array<int, 5>{127, 126, 125, 124, 200}));
}

// A first delta byte above 128 starts a two-byte delta of (first−128)·128+second: 129,5 gives 133,
// and 255,255 gives 127·128+255=16511. Exactly 128 stays a one-byte delta. Times are running sums,
// so 266+16511=16777, and the opening event always reports controller 7.
TEST(RebirthSongTracks, EventsWithTheirDeltasAndTimes) {
    // Pattern change to 5, unit off, a one-byte delta of 128, a two-byte delta of 133, the unit
    // back on, and a knob move.
    const std::vector<uint8_t> data = {
        0x55, 0x66, 90,  // opening event: only its value counts
        3,    14,   5,  2, 15, 0, 128, 17, 64, 129, 5, 15, 1, 255, 255, 18, 127,
    };
    const std::vector<SongEvent> events = songEvents(data);
    const std::vector<SongEvent> expected = {
        {0, 0, 7, 90},      {3, 3, 14, 5},     {5, 2, 15, 0},
        {133, 128, 17, 64}, {266, 133, 15, 1}, {16777, 16511, 18, 127},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].time, expected[i].time);
        EXPECT_EQ(events[i].delta, expected[i].delta);
        EXPECT_EQ(events[i].controller, expected[i].controller);
        EXPECT_EQ(events[i].value, expected[i].value);
    }
}

// Only whole events count. A trailing delta, a delta with its controller but no value, and half of
// a two-byte delta are all dropped without error.
TEST(RebirthSongTracks, EventsCutOffByTheEndOfTheData) {
    const struct {
        const char* row;
        std::vector<uint8_t> data;
        std::size_t events;
    } rows[] = {
        {"no data", {}, 0},
        {"too short for the opening event", {1, 2}, 0},
        {"opening event only", {1, 2, 3}, 1},
        {"a lone byte after it is not read", {1, 2, 3, 4}, 1},
        {"an event without its value", {1, 2, 3, 4, 17}, 1},
        {"a two-byte delta without its event", {1, 2, 3, 200, 1, 17}, 1},
        {"a whole event", {1, 2, 3, 4, 17, 60}, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(songEvents(r.data).size(), r.events);
    }
}

// Fills n bytes with 1 and sets byte 1 to 7, giving fixed contents that compare exactly after
// reading.
std::vector<uint8_t> dataOfSize(std::size_t n) {
    std::vector<uint8_t> data(n, 1);
    data[1] = 7;
    return data;
}

// The chunk length L is the data size plus 6, stored high byte first in chunk bytes 4 to 7. Each
// chunk takes L+8 bytes, so chunk 1 begins at 18868+100+8. Track 3's events carry the opening
// value 33 and then the value 2.
TEST(RebirthSongTracks, ChunkLengthsAndPlaces) {
    RebirthFileBuilder file;
    file.setTrack(0, dataOfSize(94));     // L = 100
    file.setTrack(1, dataOfSize(250));    // L = 256: length bytes 00 00 01 00
    file.setTrack(2, dataOfSize(40407));  // L = 40413, the longest accepted
    file.setTrack(3, trackData(33, {{1, 14, 2}}));
    const std::vector<uint8_t> bytes = file.bytes();
    EXPECT_EQ(bytes[18868 + 7], 100);
    EXPECT_EQ(bytes[18868 + 108 + 6], 1);  // the next chunk starts at s + 108
    EXPECT_EQ(bytes[18868 + 108 + 7], 0);
    const auto& tracks = read(file).tracks;
    EXPECT_EQ(tracks[0].data, dataOfSize(94));
    EXPECT_EQ(tracks[1].data, dataOfSize(250));
    EXPECT_EQ(tracks[2].data.size(), 40407u);
    ASSERT_EQ(tracks[3].events.size(), 2u);
    EXPECT_EQ(tracks[3].events[0].value, 33);
    EXPECT_EQ(tracks[3].events[1].value, 2);
}

// Each part decodes on its own: a damaged chunk hides itself and the chunks after it, which
// start where it ends, and leaves the patterns and the chunks before it.
TEST(RebirthReader, DamagedPartsLeaveTheOthers) {
    // The default builder's image, which truncated rows cut down. Any cut before 18868 loses the
    // patterns, while exactly 18868 keeps them with no tracks.
    const std::vector<uint8_t> whole = RebirthFileBuilder().bytes();
    RebirthFileBuilder tooLong0;
    // One over the 40413 limit, so the chunk is refused even though all of its bytes are present.
    tooLong0.setTrack(0, dataOfSize(40408));  // L = 40414, though the data is all there
    RebirthFileBuilder tooLong3;
    tooLong3.setTrack(3, dataOfSize(40408));
    RebirthFileBuilder huge1;
    // An all-ones length must count as damage, not wrap around into a small in-range value.
    huge1.setChunkLengthField(1, 0xFFFFFFFF);
    RebirthFileBuilder pastTheEnd2;
    pastTheEnd2.setChunkLengthField(2, 5000);
    RebirthFileBuilder pastTheEnd3;
    pastTheEnd3.setChunkLengthField(3, 5000);
    const struct {
        const char* row;
        std::vector<uint8_t> bytes;
        bool patterns;
        int tracks;
    } rows[] = {
        {"empty", {}, false, 0},
        {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 100), false, 0},
        {"cut in the knobs", std::vector<uint8_t>(whole.begin(), whole.begin() + 560), false, 0},
        {"cut in unit 1", std::vector<uint8_t>(whole.begin(), whole.begin() + 5000), false, 0},
        {"cut in the drums", std::vector<uint8_t>(whole.begin(), whole.begin() + 12000), false, 0},
        {"no song tracks", std::vector<uint8_t>(whole.begin(), whole.begin() + 18868), true, 0},
        {"cut in chunk 0", std::vector<uint8_t>(whole.begin(), whole.begin() + 18876), true, 0},
        {"cut in chunk 3", std::vector<uint8_t>(whole.begin(), whole.end() - 6), true, 3},
        // The closing bytes of the last chunk are not read.
        {"whole but the closing bytes", std::vector<uint8_t>(whole.begin(), whole.end() - 5), true,
         4},
        {"chunk 0 longer than any track", tooLong0.bytes(), true, 0},
        {"chunk 3 longer than any track", tooLong3.bytes(), true, 3},
        {"chunk 1 of an absurd length", huge1.bytes(), true, 1},
        {"chunk 2 past the end", pastTheEnd2.bytes(), true, 2},
        {"chunk 3 past the end", pastTheEnd3.bytes(), true, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(partsOf(r.bytes), std::make_pair(r.patterns, r.tracks));
    }
}

// A fifo that nobody writes to must not block the reader, and the reader reports that neither
// patterns nor tracks were decoded.
TEST(RebirthReader, AFifoIsNotWaitedOn) {
    test::TempFolder folder;
    const test::UnwrittenFifo fifo(folder.path() / "song.rbs");
    const RebirthFile file = readRebirthFile(folder.path() / "song.rbs");
    EXPECT_FALSE(fifo.readerWaited());
    EXPECT_FALSE(file.patternsDecoded);
    EXPECT_EQ(file.tracksDecoded, 0);
}

}  // namespace
}  // namespace kelmora
