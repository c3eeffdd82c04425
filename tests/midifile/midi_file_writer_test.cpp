/*
 * Tests the MIDI file writer: variable-length deltas, the exact bytes of the header and of each
 * track, events going to whichever track is selected, refusal of malformed channel events, and a
 * target file that is replaced only by a finished write. Tracks are added with newTrack after
 * begin; the writer starts on the conductor track 0, keeps delta times per track, and ends each
 * track with End of Track even when it is empty. After the first refusal the writer keeps its
 * error, and finishAndClose returns it without touching the file.
 */
#include "midifile/midi_file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_write.h"
#include "temp_folder.h"

namespace kelmora {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes fileBytes(const std::filesystem::path& path) {
    // A file that cannot be read compares as empty; only its first 1 << 20 bytes (1,048,576) are
    // read, far more than these tests write.
    return readFileStart(path, 1 << 20).value_or(Bytes{});
}

// Bytes written as hexadecimal digit pairs; blanks are skipped.
Bytes fromHex(std::string_view hex) {
    Bytes bytes;
    std::string pair;
    // Only blanks are skipped, and a digit left without a partner at the end is dropped: "0A 1"
    // gives {0x0A}.
    for (char ch : hex) {
        if (ch == ' ') continue;
        pair += ch;
        if (pair.size() == 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
            pair.clear();
        }
    }
    return bytes;
}

struct VariableLengthCase {
    uint32_t value;
    Bytes bytes;
};

class VariableLength : public ::testing::TestWithParam<VariableLengthCase> {};

TEST_P(VariableLength, SevenBitsPerByteMostSignificantFirst) {
    Bytes out;
    appendVariableLength(out, GetParam().value);
    EXPECT_EQ(out, GetParam().bytes);
}

// For example 480 is 3 × 128 + 96, so it is written as 3 with the continuation bit set (0x83) and
// then 96 (0x60); 0x0FFFFFFF is the largest value that fits in four bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariableLength,
    ::testing::Values(VariableLengthCase{0, {0x00}}, VariableLengthCase{30, {0x1E}},
                      VariableLengthCase{127, {0x7F}}, VariableLengthCase{128, {0x81, 0x00}},
                      VariableLengthCase{480, {0x83, 0x60}},
                      VariableLengthCase{16383, {0xFF, 0x7F}},
                      VariableLengthCase{16384, {0x81, 0x80, 0x00}},
                      VariableLengthCase{480000, {0x9D, 0xA6, 0x00}},
                      VariableLengthCase{0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}));

TEST(MidiFileWriterTest, WritesHeaderAndTracksInCreationOrder) {
    MidiFileWriter w;
    w.begin("song.mid");
    w.setFormat(1);
    w.setDivision(120);
    EXPECT_EQ(w.currentTrack(), 0);
    EXPECT_TRUE(w.writeMetaText(0, kMetaTrackName, ""));
    EXPECT_TRUE(w.writeTimeSignature(0));
    EXPECT_TRUE(w.writeTempo(0, 500000));
    w.newTrack();
    EXPECT_EQ(w.currentTrack(), 1);
    EXPECT_TRUE(w.writeMetaText(0, kMetaTrackName, "Bass"));
    EXPECT_TRUE(w.writeChannelEvent(0, 0xC1, 5, 99));  // one data byte: 99 is not written
    EXPECT_TRUE(w.writeChannelEvent(128, 0x91, 36, 100));
    EXPECT_TRUE(w.writeChannelEvent(30, 0x91, 36, 0));
    w.newTrack();  // a track nothing is written to still has its End of Track

    // The header counts three tracks (0003) at a division of 120 (0078); the conductor's length
    // 0x17 is 23, the sum of its four events of 4, 8, 7 and 4 bytes, and the tempo 500000 is
    // 07A120.
    const Bytes expected = fromHex(
        "4D546864 00000006 0001 0003 0078"
        "4D54726B 00000017"    // conductor:
        "00 FF03 00"           // name
        "00 FF58 04 04021E08"  // time signature
        "00 FF51 03 07A120"    // tempo
        "00 FF2F 00"           // end
        "4D54726B 00000018"    //
        "00 FF03 04 42617373"  // "Bass"
        "00 C1 05"             // program change
        "8100 91 24 64"        // 128 ticks later
        "1E 91 24 00"          // 30 ticks later
        "00 FF2F 00"           //
        "4D54726B 00000004 00 FF2F 00");
    EXPECT_EQ(w.finish(), expected);
}

TEST(MidiFileWriterTest, EventsGoToTheSelectedTrack) {
    MidiFileWriter w;
    w.begin("song.mid");
    w.newTrack();
    w.newTrack();
    ASSERT_TRUE(w.selectTrack(1));
    w.writeChannelEvent(0, 0x90, 1, 1);
    ASSERT_TRUE(w.selectTrack(2));
    EXPECT_EQ(w.currentTrack(), 2);
    w.writeChannelEvent(0, 0x90, 2, 2);
    ASSERT_TRUE(w.selectTrack(1));
    // Track 1 gets this event after its first, with its own delta of 7, whatever was written to
    // track 2 in between.
    w.writeChannelEvent(7, 0x90, 3, 3);
    const Bytes file = *w.finish();
    const Bytes tracks = fromHex(
        "4D54726B 0000000C 00 90 01 01 07 90 03 03 00 FF2F 00"
        "4D54726B 00000008 00 90 02 02 00 FF2F 00");
    // After the header and the empty conductor track.
    EXPECT_EQ(Bytes(file.begin() + 14 + 12, file.end()), tracks);
}

struct RefusedEvent {
    const char* what;
    int64_t delta;
    int status, data1, data2;
};

class WriterRefuses : public ::testing::TestWithParam<RefusedEvent> {};

TEST_P(WriterRefuses, KeepsTheErrorAndWritesNoFile) {
    const RefusedEvent& e = GetParam();
    test::TempFolder folder;
    const auto path = folder.path() / "old.mid";
    std::ofstream(path) << "old";
    MidiFileWriter w;
    w.begin(path);
    w.newTrack();
    EXPECT_FALSE(w.writeChannelEvent(e.delta, e.status, e.data1, e.data2)) << e.what;
    ASSERT_TRUE(w.error().has_value());
    EXPECT_NE(w.error()->find(path.string()), std::string::npos) << *w.error();
    // Nothing more is added after the first refusal.
    EXPECT_FALSE(w.writeChannelEvent(0, 0x90, 1, 1));
    EXPECT_EQ(w.finishAndClose(), w.error());
    // The refused write leaves the existing file's contents as they were.
    EXPECT_EQ(fileBytes(path), (Bytes{'o', 'l', 'd'}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterRefuses,
                         ::testing::Values(RefusedEvent{"data byte as status", 0, 0x7F, 1, 1},
                                           RefusedEvent{"system status", 0, 0xF0, 1, 1},
                                           RefusedEvent{"meta status", 0, 0xFF, 1, 1},
                                           RefusedEvent{"first data byte", 0, 0x90, 128, 1},
                                           RefusedEvent{"second data byte", 0, 0xB0, 1, 128},
                                           RefusedEvent{"negative data byte", 0, 0xB0, -1, 1},
                                           RefusedEvent{"program above 127", 0, 0xC0, 128, 0},
                                           RefusedEvent{"negative delta", -30, 0x90, 1, 1},
                                           RefusedEvent{"delta beyond four bytes", kMaxDelta + 1,
                                                        0x90, 1, 1}));

TEST(MidiFileWriterTest, ReplacesAnExistingFileOnlyWhenComplete) {
    test::TempFolder folder;
    const auto path = folder.path() / "song.mid";
    std::ofstream(path) << "old";
    MidiFileWriter w;
    w.begin(path);
    w.writeChannelEvent(0, 0x90, 1, 1);
    // Closing before finishing leaves the old file untouched.
    w.closeUnfinished();
    EXPECT_EQ(fileBytes(path), (Bytes{'o', 'l', 'd'}));

    w.begin(path);
    EXPECT_EQ(w.finishAndClose(), std::nullopt);
    const Bytes written = fileBytes(path);
    // An empty song is the 14-byte header plus the 12-byte conductor track.
    EXPECT_EQ(written.size(), 14u + 12u);
    // Only the song itself is left in the folder; any temporary file used while writing is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "no temporary file is left behind";
}

TEST(MidiFileWriterTest, AFolderThatCannotBeWrittenIsReportedByName) {
    test::TempFolder folder;
    // The folder "missing" is never created, so finishing has nowhere to write.
    const auto path = folder.path() / "missing" / "song.mid";
    MidiFileWriter w;
    w.begin(path);
    const std::optional<std::string> error = w.finishAndClose();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(path.string()), std::string::npos) << *error;
}

}  // namespace
}  // namespace kelmora
