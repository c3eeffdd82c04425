/*
 * Checks the pattern-file reader and writer end to end through a test core. A saved file is the
 * performance record, then a 32-bit entry count at byte 19232, then 5-byte entries (a
 * little-endian 32-bit position and one value byte), closed by one more all-zero entry. The
 * helpers read and patch those bytes directly. fileOf builds a file without the writer, so the
 * reader can be fed values the writer never produces. The tests cover file sizes, round trips, the
 * order of panel and engine calls and yields while opening and saving, song mode, clamping
 * out-of-range values, refused files, and failed saves that must leave everything as it was.
 */
#include "core/pattern_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "core/defaults.h"
#include "core/record_bytes.h"
#include "core/song_pack.h"
#include "core/song_position.h"
#include "test_core.h"
#include "unwritten_fifo.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using test::Call;
using Bytes = std::vector<uint8_t>;

// The record fills bytes 0 to 19231, since a file cut to 19231 bytes is too short for it. The
// count follows the record directly, and the entries start after the count's four bytes.
constexpr std::size_t kCountAt = 19232;
constexpr std::size_t kEntriesAt = 19236;

// Reads the whole file as raw bytes. A path that cannot be opened yields an empty vector.
Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Reads a little-endian signed 32-bit value. The top byte is widened to uint32 before the shift by
// 24, so the shift cannot overflow a signed int. The cast back turns a set top bit into a negative
// number.
int32_t int32At(const Bytes& bytes, std::size_t at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                uint32_t{bytes[at + 3]} << 24);
}

// Writes the value as four little-endian bytes, least significant first. The caller must ensure
// bytes already reaches at + 4.
void putInt32(Bytes& bytes, std::size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Decodes the record from the leading bytes and dereferences the optional without a check, so the
// file must be at least a record long.
PerfRecord recordIn(const Bytes& file) {
    return *perfRecordFromBytes(std::span(file).first(kPerfRecordBytes));
}

// A file in the stored form, made independently of the writer.
Bytes fileOf(const PerfRecord& record, const std::vector<PackEntry>& entries) {
    // resize zero-fills the count slot and the closing entry. For 2 entries the file becomes 19236
    // + 5 * 3 = 19251 bytes, and its last 5 bytes stay zero.
    Bytes bytes = perfRecordBytes(record);
    bytes.resize(kEntriesAt + 5 * (entries.size() + 1));
    putInt32(bytes, kCountAt, static_cast<int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        putInt32(bytes, kEntriesAt + 5 * i, entries[i].pos);
        bytes[kEntriesAt + 5 * i + 4] = entries[i].val;
    }
    return bytes;
}

// The defaults of start-up with a song of varied bars and unmoved knobs; calls forgotten.
void startDocument(test::TestCore& t) {
    init309(t.core);
    initSong(*t.session);
    for (int m = 0; m < kModules; ++m) {
        for (int bar = 0; bar < kBars; ++bar) {
            // Pattern cycles through 0..7 and bank through 0..3 with module and bar, so
            // neighbouring bars differ. Module 0, bar 1 gets pattern 3, bank 1.
            t.session->song.songTable[m][bar] = {static_cast<uint8_t>((3 * bar + m) % 8),
                                                 static_cast<uint8_t>((bar + m) % 4), 0};
        }
    }
    // Clears the log so that each test's call checks see only calls made after setup.
    t.log.clear();
}

// Compares only the song table and the knob automation. Tests that care about the performance
// record compare its bytes themselves.
void expectSameSong(const Session& loaded, const Session& saved) {
    EXPECT_EQ(loaded.song.songTable, saved.song.songTable);
    EXPECT_TRUE(loaded.automation.knobAutomation == saved.automation.knobAutomation);
}

TEST(PatternFile, AFreshDocumentSavesAsTheSmallestFileAndOpensBack) {
    test::TestCore t;
    startDocument(t);
    const fs::path path = t.folder.path() / "song.kmp";

    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);

    const Bytes file = readBytes(path);
    // The size is 19236 + 5 * 3021: 3020 entries for an untouched document plus the closing entry.
    ASSERT_EQ(file.size(), 34341u);
    EXPECT_EQ(int32At(file, kCountAt), 3020);
    EXPECT_EQ(Bytes(file.end() - 5, file.end()), Bytes(5, 0));
    EXPECT_EQ(perfRecordBytes(recordIn(file)), perfRecordBytes(t.session->perfRecord));
    // A successful save puts the path into the main window caption.
    EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ " + path.string() + " ]");

    test::TestCore u;
    ASSERT_TRUE(loadPatternFile(u.core, path));
    expectSameSong(*u.session, *t.session);
    EXPECT_EQ(perfRecordBytes(u.session->perfRecord), perfRecordBytes(t.session->perfRecord));
    // Nothing was saved in song mode in this run.
    EXPECT_FALSE(u.session->bSongMode);
    // A fresh run opens this file without switching to song mode.
    EXPECT_TRUE(u.log.named("SongSwitch").empty());
}

TEST(PatternFile, TheLargestSongRoundTrips) {
    test::TestCore t;
    startDocument(t);
    // Every knob changes on every step, so each step becomes an entry. 1634241 = 19236 + 5 *
    // 323001, which is 323000 entries plus the closing one.
    for (int k = 0; k < kKnobs; ++k) {
        for (int32_t s = 0; s < kSongSteps; ++s) {
            t.session->automation.knobAutomation.at(s, k) = static_cast<uint8_t>((s + k) % 128);
        }
    }
    const fs::path path = t.folder.path() / "largest.kmp";
    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);
    EXPECT_EQ(fs::file_size(path), 1634241u);

    test::TestCore u;
    ASSERT_TRUE(loadPatternFile(u.core, path));
    expectSameSong(*u.session, *t.session);
}

TEST(PatternFile, AKnobsLastChangeHoldsToTheSongEnd) {
    test::TestCore t;
    startDocument(t);
    KnobTrack& track = t.session->automation.knobAutomation;
    t.session->perfRecord.knobValue[19] = 127;  // what the song starts with before unpacking
    // fillLane(knob, value, from) sets a lane from that step to the end of the song. Without a
    // from, it sets the whole lane.
    track.fillLane(0, 55, 7000);
    track.fillLane(12, 1, 15999);
    track.fillLane(19, 0);
    track.fillLane(19, 64, 123);
    const fs::path path = t.folder.path() / "held.kmp";
    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);

    test::TestCore u;
    ASSERT_TRUE(loadPatternFile(u.core, path));
    const KnobTrack& loaded = u.session->automation.knobAutomation;
    EXPECT_EQ(loaded.at(15999, 0), 55);
    // The step just before knob 12's change keeps the lane's earlier value of 100 and does not
    // take the change early.
    EXPECT_EQ(loaded.at(15998, 12), 100);
    EXPECT_EQ(loaded.at(15999, 12), 1);
    // Knob 19 reads 0 up to step 122, not the 127 held in the record's knobValue.
    EXPECT_EQ(loaded.at(122, 19), 0);
    EXPECT_EQ(loaded.at(15999, 19), 64);
    expectSameSong(*u.session, *t.session);
}

TEST(PatternFile, OpeningTellsPanelAndEngineInOrderAndYieldsTwice) {
    test::TestCore t;
    startDocument(t);
    PerfRecord& r = t.session->perfRecord;
    // The queued next choices differ from the current ones, so the test can see that opening drops
    // them.
    std::tie(r.m103[0].currBank, r.m103[0].currPatt, r.m103[0].nextBank, r.m103[0].nextPatt) =
        std::make_tuple(1, 3, 2, 6);
    std::tie(r.m103[1].currBank, r.m103[1].currPatt) = std::make_tuple(2, 5);
    std::tie(r.m109.currBank, r.m109.currPatt) = std::make_tuple(3, 7);
    r.tempo = 150;
    const fs::path path = t.folder.path() / "order.kmp";
    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);

    test::TestCore u;
    Session& s = *u.session;
    // This songTick must be overwritten by the load, which lets each yield tell whether the song
    // has been reset yet.
    s.song.songTick = 777;
    int yields = 0;
    // Runs at each yield inside loadPatternFile, so it sees the session part-way through the load.
    u.pump.onYield = [&] {
        ++yields;
        if (yields == 1) {
            // The record and the patterns are in; the song is not yet reset.
            EXPECT_EQ(s.perfRecord.tempo, 150);
            // There are 32 module-109 loop calls, 4 banks times 8 patterns, so every pattern was
            // sent before the first yield.
            EXPECT_EQ(u.log.named("Set109Loop32").size(), 32u);
            EXPECT_EQ(s.song.songTick, 777);
        } else {
            // The song is reset to the loaded record; the stored bars are still to come.
            EXPECT_EQ(s.song.songTick, 0);
            // Bar 2 of module 0 now holds the record's current pattern 3 and bank 1.
            EXPECT_EQ(s.song.songTable[0][2], (SongCell{3, 1, 0}));
        }
    };

    ASSERT_TRUE(loadPatternFile(u.core, path));

    EXPECT_EQ(yields, 2);
    const std::vector<Call>& calls = u.log.calls();
    // The first 18 calls are: each module told its current bank and pattern (module 2 takes the
    // Set109 form later), a refresh per module, then current and next group and pattern per
    // module. The next values repeat the current ones, not the queued 2 and 6.
    const std::vector<Call> head(calls.begin(), calls.begin() + 18);
    const std::vector<Call> expected = {
        {"setNextBankPatt", {0, 1, 3}}, {"setNextBankPatt", {1, 2, 5}},
        {"setNextBankPatt", {2, 3, 7}}, {"refreshCurrBankPatt", {0}},
        {"refreshCurrBankPatt", {1}},   {"refreshCurrBankPatt", {2}},
        {"SetCurrGroup32", {0, 1}},     {"SetCurrPatt32", {0, 3}},
        {"SetCurrGroup32", {1, 2}},     {"SetCurrPatt32", {1, 5}},
        {"SetCurrGroup32", {2, 3}},     {"SetCurrPatt32", {2, 7}},
        {"SetNextGroup32", {0, 1}},     {"SetNextPatt32", {0, 3}},
        {"SetNextGroup32", {1, 2}},     {"SetNextPatt32", {1, 5}},
        {"SetNextGroup32", {2, 3}},     {"SetNextPatt32", {2, 7}},
    };
    EXPECT_EQ(head, expected);
    // Then every pattern, by bank and pattern, modules in order; then the two yields.
    std::vector<std::tuple<int, int, int>> sent;
    // Skips the two closing yields. Set109 calls carry only bank and pattern, so module 2 is put
    // in front of them. Consecutive calls for the same place count once.
    for (auto it = calls.begin() + 18; it != calls.end() - 2; ++it) {
        const bool is109 = it->name.starts_with("Set109");
        const auto where = is109 ? std::make_tuple(2, it->args[0], it->args[1])
                                 : std::make_tuple(it->args[0], it->args[1], it->args[2]);
        if (sent.empty() || sent.back() != where) sent.push_back(where);
    }
    std::vector<std::tuple<int, int, int>> order;
    // The expected order has bank outermost, then pattern, then module.
    for (int bank = 0; bank < 4; ++bank) {
        for (int patt = 0; patt < 8; ++patt) {
            for (int m = 0; m < kModules; ++m) order.emplace_back(m, bank, patt);
        }
    }
    EXPECT_EQ(sent, order);
    EXPECT_EQ(calls[calls.size() - 2], Call{"yield"});
    EXPECT_EQ(calls.back(), Call{"yield"});

    // The queued choices are dropped.
    const Module103& a = s.perfRecord.m103[0];
    // Next equals current (1, 3), not the queued (2, 6).
    EXPECT_EQ(std::tie(a.nextBank, a.nextPatt), std::make_tuple(1, 3));
    expectSameSong(s, *t.session);
}

TEST(PatternFile, SavingTakesTheRecordAfterTheFirstYieldAndTheSongAfterTheSecond) {
    test::TestCore t;
    startDocument(t);
    Session& s = *t.session;
    int yields = 0;
    t.pump.onYield = [&] {
        ++yields;
        // The tempo changes at each yield, which shows when the record is copied. The file must
        // hold 200, the value set at the first yield.
        s.perfRecord.tempo = static_cast<int16_t>(yields == 1 ? 200 : 210);
        // This cell is set only at the second yield yet still reaches the file, so the song table
        // is read after that yield.
        if (yields == 2) s.song.songTable[2][999] = {7, 3, 0};
    };
    const fs::path path = t.folder.path() / "yields.kmp";
    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);

    const Bytes file = readBytes(path);
    EXPECT_EQ(yields, 2);
    EXPECT_EQ(recordIn(file).tempo, 200);
    // Module 2, bar 999 is entry 2999, since cells are stored module by module, 1000 bars each.
    // The position holds bank 3 and the value byte holds pattern 7.
    EXPECT_EQ(int32At(file, kEntriesAt + 5 * 2999), 3);
    EXPECT_EQ(file[kEntriesAt + 5 * 2999 + 4], 7);
}

TEST(PatternFile, ASongModeSaveReopensInSongModeWithinTheRun) {
    test::TestCore t;
    startDocument(t);
    Session& s = *t.session;
    // editSnapshot holds the pattern-mode record. Its tempo of 99 against the live 150 shows which
    // record a song-mode save writes.
    s.editSnapshot = s.perfRecord;
    s.editSnapshot.tempo = 99;
    s.perfRecord.tempo = 150;
    s.bSongMode = true;
    const fs::path path = t.folder.path() / "songmode.kmp";
    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);
    EXPECT_EQ(recordIn(readBytes(path)).tempo, 99);  // the pattern-mode record
    // The save marks in the session that the file was written in song mode, and the later open
    // relies on that mark.
    EXPECT_TRUE(s.song.bFileSongMode);

    // File > Open leaves song mode first.
    s.bSongMode = false;
    t.log.clear();
    ASSERT_TRUE(loadPatternFile(t.core, path));

    EXPECT_TRUE(s.bSongMode);
    EXPECT_TRUE(s.song.bSongStarted);
    EXPECT_EQ(s.perfRecord.tempo, 99);
    const std::vector<Call>& calls = t.log.calls();
    // From SongSwitch on, the log must hold: tick reset to 0, then each module's current and bar
    // settings and its next bar, then one refreshAll.
    auto it = std::find(calls.begin(), calls.end(), Call{"SongSwitch", {1}});
    ASSERT_NE(it, calls.end());
    std::vector<Call> expected = {{"SongSwitch", {1}}, {"SetSongTick32", {0}}};
    for (int m = 0; m < kModules; ++m) {
        // Bar 0 holds bank m, pattern m; bar 1 bank m + 1, pattern m + 3.
        expected.insert(expected.end(), {{"SetCurrPatt32", {m, m}},
                                         {"SetCurrGroup32", {m, m}},
                                         {"SetCurrBarPatt32", {m, m}},
                                         {"SetCurrBarGroup32", {m, m}},
                                         {"SetNextBarGroup32", {m, m + 1}},
                                         {"SetNextBarPatt32", {m, m + 3}}});
    }
    expected.push_back({"refreshAll"});
    EXPECT_EQ(std::vector<Call>(it, calls.end()), expected);

    // A run that has not saved in song mode opens the same file in pattern mode.
    test::TestCore u;
    ASSERT_TRUE(loadPatternFile(u.core, path));
    EXPECT_FALSE(u.session->bSongMode);
    EXPECT_FALSE(u.session->song.bSongStarted);
}

TEST(PatternFile, ASavedDocumentOpensAndSavesBackByteForByteInEitherMode) {
    for (const bool songMode : {false, true}) {
        test::TestCore t;
        startDocument(t);
        Session& s = *t.session;
        // Nonzero values in a step, a spare byte and one automation step make any byte lost by
        // load or save show up in the final compare.
        s.perfRecord.m103[1].pattern[9].step[4] = {3, kTrue, kTrue, kFalse, 77, kTrue};
        s.perfRecord.spare1[5] = 0xEE;
        s.automation.knobAutomation.at(12345, 19) = 64;
        s.editSnapshot = s.perfRecord;
        s.bSongMode = songMode;
        const fs::path first = t.folder.path() / "first.kmp";
        const fs::path second = t.folder.path() / "second.kmp";
        ASSERT_EQ(savePatternFile(t.core, first), std::nullopt);

        // Only the reader can bring the document back: the one in memory is wiped first.
        // Entering song mode makes the opened record the pattern-mode copy that a song-mode save
        // writes.
        s.perfRecord = PerfRecord{};
        s.editSnapshot = PerfRecord{};
        s.song.songTable = SongTable{};
        for (int k = 0; k < kKnobs; ++k) s.automation.knobAutomation.fillLane(k, 0);
        // Copies the opened record into editSnapshot on entering song mode, so the second save
        // writes exactly the record just loaded.
        t.panel.onSongSwitch = [&s](bool on) {
            if (on) s.editSnapshot = s.perfRecord;
        };
        // File > Open leaves song mode first; a song-mode save comes back in song mode.
        s.bSongMode = false;
        ASSERT_TRUE(loadPatternFile(t.core, first));
        EXPECT_EQ(s.bSongMode, songMode);
        ASSERT_EQ(savePatternFile(t.core, second), std::nullopt);
        // The two files must match byte for byte, spare bytes and automation included.
        EXPECT_EQ(readBytes(second), readBytes(first)) << (songMode ? "song mode" : "pattern mode");
    }
}

TEST(PatternFile, ValuesOutOfRangeAreBroughtIntoRangeAndSpareBytesKept) {
    PerfRecord r{};
    r.formatMark = 12345;
    r.tag = {1, 2, 3, 4};
    r.spare1[36] = 0xAB;
    r.spare3[5] = 0xEF;
    r.m103[1].pattern[0].step[0].spare = 77;
    r.tempo = 7;
    r.knobValue[0] = 300;
    r.knobValue[1] = -5;
    r.knobValue[5] = 50;
    Pattern103& p = r.m103[0].pattern[0];
    p.loopPoint = 40;
    p.patch = -9;
    p.step[3].note = 30;
    r.m103[1].pattern[31].patch = 200;
    r.m103[0].currBank = 9;
    r.m103[0].currPatt = 200;
    r.m103[0].editStep = 99;
    r.m103[1].lastNote = 200;
    r.m103[1].channel = 16;
    r.m109.pattern[4].drumNote[7] = 200;
    r.m109.lastDrumNote[3] = 255;
    r.m109.pattern[4].loopPoint = -3;
    r.m109.selDrum = 20;
    r.m109.currBank = 4;
    r.phraseMem[60].bank[1] = -7;
    r.phraseMem[60].patt[2] = 12;
    r.learnMode = kTrue;
    r.tempoChanged = kTrue;
    // 3000 song cells with position 200 and value 99, then two knob entries, giving N = 3002. The
    // reader clamps cells to bank 3 and pattern 7.
    std::vector<PackEntry> entries(kSongCells, PackEntry{200, 99});
    entries.push_back({0, 200});
    // Position 16000 * 19 is knob 19's first step, as positions run 16000 steps per knob.
    entries.push_back({16000 * 19, 130});
    test::TestCore t;
    const fs::path path = t.folder.path() / "wild.kmp";
    writeBytes(path, fileOf(r, entries));

    ASSERT_TRUE(loadPatternFile(t.core, path));

    const Session& s = *t.session;
    const PerfRecord& l = s.perfRecord;
    // A tempo below range is raised to 40, and knob values clamp into 0..127.
    EXPECT_EQ(l.tempo, 40);
    EXPECT_EQ(l.knobValue[0], 127);
    EXPECT_EQ(l.knobValue[1], 0);
    const Pattern103& lp = l.m103[0].pattern[0];
    // loopPoint 40 becomes 15, patch -9 becomes -1, and note 30 becomes 12.
    EXPECT_EQ(std::tie(lp.loopPoint, lp.patch, lp.step[3].note), std::make_tuple(15, -1, 12));
    EXPECT_EQ(l.m103[1].pattern[31].patch, 127);
    const Module103& a = l.m103[0];
    // Bank 9 and pattern 200 clamp to 3 and 7, and next takes the clamped current values. editStep
    // clamps to 15.
    EXPECT_EQ(std::tie(a.currBank, a.currPatt, a.nextBank, a.nextPatt, a.editStep),
              std::make_tuple(3, 7, 3, 7, 15));
    EXPECT_EQ(std::tie(l.m103[1].lastNote, l.m103[1].channel), std::make_tuple(127, 15));
    EXPECT_EQ(l.m109.pattern[4].drumNote[7], 127);
    EXPECT_EQ(l.m109.lastDrumNote[3], 127);
    EXPECT_EQ(l.m109.pattern[4].loopPoint, 0);
    EXPECT_EQ(l.m109.selDrum, 7);
    EXPECT_EQ(l.m109.currBank, 3);
    // A phrase-memory bank of -7 becomes -1 and a pattern of 12 becomes 7. Untouched entries stay
    // 0.
    EXPECT_EQ(l.phraseMem[60].bank[1], -1);
    EXPECT_EQ(l.phraseMem[60].patt[2], 7);
    EXPECT_EQ(l.phraseMem[61].bank[0], 0);
    // The learn-mode and tempo-changed flags are cleared on load, whatever the file holds.
    EXPECT_EQ(l.learnMode, kFalse);
    EXPECT_EQ(l.tempoChanged, kFalse);
    // The format mark, tag and spare bytes pass through unchanged.
    EXPECT_EQ(l.formatMark, 12345);
    EXPECT_EQ(l.tag, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(l.spare1[36], 0xAB);
    EXPECT_EQ(l.spare3[5], 0xEF);
    EXPECT_EQ(l.m103[1].pattern[0].step[0].spare, 77);
    // Module 1, bar 456: position 200 and value 99 clamp to bank 3, pattern 7.
    EXPECT_EQ(s.song.songTable[1][456], (SongCell{7, 3, 0}));
    // Entry {0, 200} gives knob 0 a clamped 127 held to the end, and knob 19's 130 also clamps to
    // 127.
    EXPECT_EQ(s.automation.knobAutomation.at(15999, 0), 127);
    EXPECT_EQ(s.automation.knobAutomation.at(15999, 19), 127);
    // Knob 19's entry held up every knob between: they take 0, not their loaded value.
    EXPECT_EQ(s.automation.knobAutomation.at(0, 5), 0);
}

TEST(PatternFile, AFileThatIsNotADocumentChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;  // applied to a fresh document's file (N = 3020)
        // Or what stands at the file's place instead; neither: no file.
        std::function<void(const fs::path&)> special = nullptr;
    };
    // 19236 + 5 * 3020 + 5 = 34341 bytes, the size of a fresh document's file.
    const std::size_t whole = kEntriesAt + 5 * 3020 + 5;
    const Case cases[] = {
        {"a missing file", nullptr},
        {"shorter than the record", [](Bytes& b) { b.resize(19231); }},
        {"shorter than the count", [](Bytes& b) { b.resize(19235); }},
        {"short of its entries", [&](Bytes& b) { b.resize(whole - 5); }},
        {"an N of 3,000", [](Bytes& b) { putInt32(b, kCountAt, 3000); }},
        {"a negative N", [](Bytes& b) { putInt32(b, kCountAt, -5); }},
        {"an N beyond the largest song",
         [](Bytes& b) {
             // 323001 is one more than the largest song's 323000 entries. The file is grown to
             // fit, so only the count is wrong.
             putInt32(b, kCountAt, 323001);
             b.resize(kEntriesAt + 5 * 323002);
         }},
        {"a cell's pos of 256", [](Bytes& b) { putInt32(b, kEntriesAt + 5 * 7, 256); }},
        {"a b3 of 0x80", [](Bytes& b) { b[kEntriesAt + 5 * 3019 + 3] = 0x80; }},
        {"a folder", nullptr, [](const fs::path& p) { fs::create_directory(p); }},
        {"a link to a device", nullptr,
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    test::TestCore source;
    startDocument(source);
    const fs::path good = source.folder.path() / "good.kmp";
    ASSERT_EQ(savePatternFile(source.core, good), std::nullopt);
    ASSERT_EQ(fs::file_size(good), whole);

    for (const Case& c : cases) {
        test::TestCore t;
        startDocument(t);
        Session& s = *t.session;
        // The state a refused open must leave alone: tempo, song tick, a knob lane, file name,
        // dirty flag and caption.
        s.perfRecord.tempo = 133;
        s.song.songTick = 4321;
        s.automation.knobAutomation.fillLane(9, 17, 300);
        s.fileName = "/keep/this.kmp";
        s.bDirty = true;
        t.mainWindow.caption = "Kelmora 500Z [ /keep/this.kmp ]";
        const Bytes recordBefore = perfRecordBytes(s.perfRecord);
        const SongTable tableBefore = s.song.songTable;
        const KnobTrack trackBefore = s.automation.knobAutomation;

        const fs::path path = t.folder.path() / "bad.kmp";
        if (c.damage) {
            Bytes bytes = readBytes(good);
            c.damage(bytes);
            writeBytes(path, bytes);
        }
        if (c.special) c.special(path);

        EXPECT_FALSE(loadPatternFile(t.core, path)) << c.name;
        // The only call is the error box, so nothing reached the panel or the engine.
        EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"showMessageBox", {}, kFileOpenError}}))
            << c.name;
        EXPECT_EQ(perfRecordBytes(s.perfRecord), recordBefore) << c.name;
        EXPECT_EQ(s.song.songTable, tableBefore) << c.name;
        EXPECT_TRUE(s.automation.knobAutomation == trackBefore) << c.name;
        EXPECT_EQ(s.song.songTick, 4321) << c.name;
        EXPECT_EQ(s.fileName, "/keep/this.kmp") << c.name;
        EXPECT_TRUE(s.bDirty) << c.name;
        EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ /keep/this.kmp ]") << c.name;
    }
}

TEST(PatternFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    test::TestCore t;
    startDocument(t);
    const Bytes recordBefore = perfRecordBytes(t.session->perfRecord);
    // A FIFO that no process writes to. readerWaited must stay false, meaning the loader did not
    // block on it.
    const test::UnwrittenFifo fifo(t.folder.path() / "pipe.kmp");

    EXPECT_FALSE(loadPatternFile(t.core, t.folder.path() / "pipe.kmp"));

    EXPECT_FALSE(fifo.readerWaited());
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"showMessageBox", {}, kFileOpenError}}));
    EXPECT_EQ(perfRecordBytes(t.session->perfRecord), recordBefore);
}

TEST(PatternFile, TheFirstByteOfTheClosingEntryIsEnough) {
    test::TestCore t;
    startDocument(t);
    const fs::path path = t.folder.path() / "cut.kmp";
    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);
    Bytes bytes = readBytes(path);
    // Keeps only the first byte of the zero closing entry. The reader accepts this, while dropping
    // all five bytes is refused.
    bytes.resize(bytes.size() - 4);
    writeBytes(path, bytes);

    test::TestCore u;
    EXPECT_TRUE(loadPatternFile(u.core, path));
    expectSameSong(*u.session, *t.session);
}

TEST(PatternFile, SavingOverALongerFileLeavesNoOldByte) {
    test::TestCore t;
    startDocument(t);
    const fs::path path = t.folder.path() / "over.kmp";
    // 2,000,000 bytes of 0xEE, longer than the largest document. After the save, no old tail may
    // remain.
    writeBytes(path, Bytes(2'000'000, 0xEE));
    const fs::path fresh = t.folder.path() / "fresh.kmp";
    ASSERT_EQ(savePatternFile(t.core, fresh), std::nullopt);

    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);
    EXPECT_EQ(readBytes(path), readBytes(fresh));
}

TEST(PatternFile, AFailedSaveKeepsTheOldFileAndTellsTheCaller) {
    struct Case {
        const char* name;
        fs::path path;
    };
    test::TestCore t;
    startDocument(t);
    const fs::path folder = t.folder.path();
    writeBytes(folder / "plain", Bytes{1, 2, 3});
    // No room beside it for the name of a temporary file.
    const fs::path longName = folder / (std::string(251, 'a') + ".kmp");
    writeBytes(longName, Bytes{4, 5, 6});
    const Case cases[] = {
        {"a folder that does not exist", folder / "missing" / "x.kmp"},
        {"a path under a regular file", folder / "plain" / "x.kmp"},
        {"an old file whose folder entry cannot take a temporary", longName},
    };
    // Saves in song mode, so bFileSongMode would be set if a failed save marked it.
    t.session->bSongMode = true;
    t.session->editSnapshot = t.session->perfRecord;
    for (const Case& c : cases) {
        t.log.clear();
        // Each failure must return a nonempty message, leave the caption alone and leave the
        // song-mode mark unset.
        const std::optional<std::string> error = savePatternFile(t.core, c.path);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_FALSE(error->empty()) << c.name;
        EXPECT_TRUE(t.log.named("setCaption").empty()) << c.name;
        EXPECT_FALSE(t.session->song.bFileSongMode) << c.name;
    }
    EXPECT_EQ(readBytes(folder / "plain"), (Bytes{1, 2, 3}));
    EXPECT_EQ(readBytes(longName), (Bytes{4, 5, 6}));
    // Only plain and the long-named file remain: no temporary or new file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace kelmora
