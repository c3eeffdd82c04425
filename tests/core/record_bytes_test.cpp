/*
 * Checks the byte form of the performance record and the MIDI config. The encoders give the stored
 * sizes, fields land at fixed little-endian offsets, any input of the right length decodes and
 * encodes back to the same bytes, and a wrong length is refused.
 */
#include "core/record_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace kelmora {
namespace {

// Reads a little-endian integer of the given width. Width 2 is sign-extended through int16_t and
// width 1 is not, so a byte of 255 reads as 255. at() throws if the offset runs past the end.
int32_t intAt(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t width) {
    uint32_t bits = 0;
    for (std::size_t i = 0; i < width; ++i) bits |= uint32_t{bytes.at(offset + i)} << (8 * i);
    if (width == 2) return static_cast<int16_t>(bits);
    return static_cast<int32_t>(bits);
}

std::vector<uint8_t> randomBytes(std::size_t count, unsigned seed) {
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

TEST(RecordBytes, SizesAreTheStoredOnes) {
    EXPECT_EQ(perfRecordBytes(PerfRecord{}).size(), kPerfRecordBytes);
    EXPECT_EQ(midiConfigBytes(MidiConfig{}).size(), kMidiConfigBytes);
}

TEST(RecordBytes, PerfRecordFieldsSitAtTheirOffsets) {
    auto r = std::make_unique<PerfRecord>();
    r->formatMark = 0x01020304;
    r->tag[3] = 0x77;
    r->m103[0].pattern[0].step[0].note = 12;
    r->m103[0].pattern[0].step[1].accent = kTrue;
    r->m103[0].pattern[31].loopPoint = 7;
    r->m103[0].pattern[31].patch = -1;
    r->m103[0].noteOffset = 36;
    r->m103[0].editStep = 9;
    r->m103[0].lastPatch = 0x1234;
    r->m103[1].pattern[2].step[15].up = kTrue;
    r->m103[1].channel = 5;
    r->m109.pattern[1].step[3].bOn[7] = 255;
    r->m109.pattern[1].drumNote[6] = 48;
    r->m109.pattern[31].loopPoint = 11;
    r->m109.channel = 9;
    r->m109.lastDrumNote[7] = 0x55;
    r->m109.nextPatt = 6;
    r->m109.selDrum = 4;
    r->knobValue[0] = 101;
    r->knobValue[19] = 119;
    r->dragStartY = -300;
    r->tempoChanged = kTrue;
    r->tempo = 140;
    r->phraseMem[0].bank[0] = 3;
    r->phraseMem[127].used = kTrue;
    r->learnMode = kTrue;

    const std::vector<uint8_t> b = perfRecordBytes(*r);
    struct Field {
        std::size_t offset, width;
        int32_t value;
    };
    // a, bb and d are where m103[0], m103[1] and m109 start. A 103 pattern is 196 bytes: 16 steps
    // of 12, then loopPoint at 192 and patch at 194. So pattern 31's loopPoint sits at 45 + 196 *
    // 31 + 192.
    const std::size_t a = 45, bb = 6333, d = 12621;
    // Flags set to kTrue read back as -1 in their 2-byte fields.
    const Field fields[] = {
        {0, 4, 0x01020304},
        {7, 1, 0x77},
        {a, 2, 12},
        {a + 12 + 10, 2, -1},
        {a + 196 * 31 + 192, 2, 7},
        {a + 196 * 31 + 194, 2, -1},
        {a + 6272, 1, 36},
        {a + 6282, 1, 9},
        {a + 6286, 2, 0x1234},
        {bb + 196 * 2 + 12 * 15 + 4, 2, -1},
        {bb + 6274, 1, 5},
        {d + 148 + 8 * 3 + 7, 1, 255},
        {d + 148 + 128 + 2 * 6, 2, 48},
        {d + 148 * 31 + 144, 2, 11},
        {d + 4736, 1, 9},
        {d + 4739 + 7, 1, 0x55},
        {d + 4752, 1, 6},
        {d + 4754, 1, 4},
        {17376, 2, 101},
        {17376 + 38, 2, 119},
        {17424, 2, -300},
        {17428, 2, -1},
        {17436, 2, 140},
        {17438, 2, 3},
        {17438 + 14 * 127 + 12, 2, -1},
        {19230, 2, -1},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(intAt(b, f.offset, f.width), f.value) << "offset " << f.offset;
    }
}

TEST(RecordBytes, EveryByteRoundTripsSpareBytesIncluded) {
    // Random bytes also fill the spare bytes, so equality shows the decoder keeps every byte and
    // clamps nothing.
    const std::vector<uint8_t> perf = randomBytes(kPerfRecordBytes, 1);
    const auto record = perfRecordFromBytes(perf);
    ASSERT_TRUE(record);
    EXPECT_EQ(perfRecordBytes(*record), perf);

    const std::vector<uint8_t> cfg = randomBytes(kMidiConfigBytes, 2);
    const auto config = midiConfigFromBytes(cfg);
    ASSERT_TRUE(config);
    EXPECT_EQ(midiConfigBytes(*config), cfg);
}

TEST(RecordBytes, WrongLengthIsRefused) {
    // Only the exact length decodes. One byte short, one byte over, or empty input gives an empty
    // optional.
    EXPECT_FALSE(perfRecordFromBytes(std::vector<uint8_t>(kPerfRecordBytes - 1)));
    EXPECT_FALSE(perfRecordFromBytes(std::vector<uint8_t>(kPerfRecordBytes + 1)));
    EXPECT_FALSE(midiConfigFromBytes(std::vector<uint8_t>(kMidiConfigBytes - 1)));
    EXPECT_FALSE(midiConfigFromBytes({}));
}

}  // namespace
}  // namespace kelmora
