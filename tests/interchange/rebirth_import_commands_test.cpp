#include "rebirth_import_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/defaults.h"
#include "core/record_bytes.h"
#include "rebirth_file_builder.h"
#include "scripted_dialogs.h"
#include "test_core.h"
#include "unwritten_fifo.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using test::Call;
using test::RebirthFileBuilder;
using test::trackData;

// The save question goes into the call log, so its place among the other calls shows.
class LoggedDialogs : public test::ScriptedDialogs {
public:
    explicit LoggedDialogs(test::CallLog& log) : log_(log) {}
    SaveAnswer askYesNoCancel(const std::string& text) override {
        log_.add("askYesNoCancel");
        return ScriptedDialogs::askYesNoCancel(text);
    }

private:
    test::CallLog& log_;
};

class CountingNotice : public CorruptFileNotice {
public:
    void showCorruptFile() override { ++shown; }
    int shown = 0;
};

// What an import may change, to compare before and after.
struct Document {
    std::vector<uint8_t> record;
    SongTable songTable;
    KnobTrack automation;
    bool operator==(const Document&) const = default;
};

class RebirthImportCommandsTest : public ::testing::Test {
protected:
    RebirthImportCommandsTest() {
        loadPanel(t.core);
        t.session->fileName = "/music/acid.kmp";
        t.session->bDirty = false;
        dialog.fileName = "/music/acid";
        t.log.clear();
    }

    Session& s() { return *t.session; }
    Document document() const {
        return {perfRecordBytes(t.session->perfRecord), t.session->song.songTable,
                t.session->automation.knobAutomation};
    }
    fs::path write(const RebirthFileBuilder& file, const char* name = "song.rbs") {
        const fs::path path = t.folder.path() / name;
        file.write(path);
        return path;
    }
    void writeRaw(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The (module, bank, pattern) of each loop point sent, in order.
    std::vector<std::array<int, 3>> patternsSent() const {
        std::vector<std::array<int, 3>> sent;
        for (const Call& c : t.log.calls()) {
            if (c.name == "Set103Loop32") sent.push_back({c.args[0], c.args[1], c.args[2]});
            if (c.name == "Set109Loop32") sent.push_back({2, c.args[0], c.args[1]});
        }
        return sent;
    }
    static std::vector<std::array<int, 3>> everyPattern() {
        std::vector<std::array<int, 3>> all;
        for (int bank = 0; bank < 4; ++bank) {
            for (int patt = 0; patt < 8; ++patt) {
                for (int m = 0; m < 3; ++m) all.push_back({m, bank, patt});
            }
        }
        return all;
    }

    // A file with a pattern, a tempo, knobs and a song.
    static RebirthFileBuilder fixture() {
        RebirthFileBuilder file;
        file.setStep(0, 9, 0, {7, 0, 2, 0});
        file.setLength(0, 9, 3);
        file.setTempoMicros(400000);  // 150 BPM
        file.setKnobs(0, {1, 2, 3, 4, 5});
        file.setTrack(0, trackData(100, {{0, 14, 9}, {64, 17, 77}}));
        file.setTrack(2, trackData(100, {{32, 14, 31}}));
        return file;
    }

    test::TestCore t;
    LoggedDialogs dialogs{t.log};
    CommonDialog dialog;
    DocumentCommands documents{t.core, dialogs, dialog};
    CountingNotice notice;
    RebirthImportCommands commands{t.core, dialogs, dialog, documents, notice};
};

TEST_F(RebirthImportCommandsTest, PatternImportStopsAsksImportsAndSendsEveryPattern) {
    s().bPlaying = true;
    s().bDirty = true;
    s().moduleStep = {3, 5, 7};
    dialogs.saveAnswers = {SaveAnswer::No};
    dialogs.openNames = {write(fixture()).string()};
    const SongTable song = s().song.songTable;

    commands.mnuFileImportRebPatt_Click();

    const std::vector<std::string> names = t.log.names();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"clearStepInc", "StopPlay", "askYesNoCancel"}));
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].filter, "ReBirth file (*.rbs)|*.rbs");
    EXPECT_EQ(dialogs.openRequests[0].fileName, "");
    EXPECT_EQ(dialogs.openRequests[0].defaultSuffix, "");
    EXPECT_EQ(dialog.fileName, "");

    const Pattern103& p = s().perfRecord.m103[0].pattern[patternIndex(1, 1)];
    EXPECT_EQ(p.step[0].note, 7);
    EXPECT_EQ(p.step[0].accent, kTrue);
    EXPECT_EQ(p.loopPoint, 2);
    EXPECT_EQ(s().perfRecord.tempo, 150);
    EXPECT_EQ(s().perfRecord.knobValue[0], 1);
    EXPECT_EQ(s().moduleStep, (std::array<int16_t, 3>{0, 0, 0}));
    EXPECT_EQ(patternsSent(), everyPattern());
    // The imported pattern reached the engine as it stands in the record.
    EXPECT_EQ(t.log.named("Set103Loop32")[2 * 9].args, (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_EQ(s().song.songTable, song);
    EXPECT_EQ(s().fileName, "/music/acid.kmp");
    EXPECT_EQ(notice.shown, 0);
}

TEST_F(RebirthImportCommandsTest, SongImportAlsoFillsTheSongAndItsAutomation) {
    dialogs.openNames = {write(fixture()).string()};
    commands.mnuFileRebirthImport_Click();

    EXPECT_EQ(patternsSent(), everyPattern());
    const SongBars& a = s().song.songTable[0];
    EXPECT_EQ(std::make_pair(a[0].bank, a[0].patt), std::make_pair(uint8_t{1}, uint8_t{1}));
    EXPECT_EQ(std::make_pair(a[999].bank, a[999].patt), std::make_pair(uint8_t{1}, uint8_t{1}));
    const SongBars& drums = s().song.songTable[2];
    EXPECT_EQ(std::make_pair(drums[0].bank, drums[0].patt), std::make_pair(uint8_t{0}, uint8_t{0}));
    EXPECT_EQ(std::make_pair(drums[1].bank, drums[1].patt), std::make_pair(uint8_t{3}, uint8_t{7}));
    const KnobTrack& knobs = s().automation.knobAutomation;
    EXPECT_EQ(knobs.at(0, 0), 1);  // the imported Cutoff until its move at tick 64
    EXPECT_EQ(knobs.at(33, 0), 77);
    EXPECT_EQ(knobs.at(15999, 4), 100);
    EXPECT_FALSE(dialogs.busy);
    EXPECT_EQ(notice.shown, 0);
}

// After either import in song mode the panel shows the song at the position at once: each
// module's bar with nothing queued, its step inside its pattern on its lamps and in the engine,
// and the knobs at the automation there, whatever the file set them to. In pattern mode the
// record keeps the file's knobs and the song waits for song mode.
TEST_F(RebirthImportCommandsTest, AnImportInSongModeShowsTheSongAtThePosition) {
    const struct {
        const char* name;
        bool songImport;
        bool songMode;
        std::array<int, 4> drums;  // the 109's current and next bank and pattern
        int cutoff;
        std::array<int16_t, kModules> steps;
    } rows[] = {
        // The song below moves the Cutoff to 55 in bar 2; 103A plays (1, 1), 3 steps long, from
        // bar 2 and the 109 (3, 7), 6 steps long, from bar 1; 103B (0, 0) of 16 steps throughout.
        {"pattern import in song mode", false, true, {3, 7, 3, 7}, 55, {2, 5, 3}},
        {"pattern import in pattern mode", false, false, {1, 4, 1, 4}, 1, {0, 0, 0}},
        // The imported song moves it to 77 in bar 2 and plays 103A's (1, 1) from bar 0.
        {"song import in song mode", true, true, {3, 7, 3, 7}, 77, {1, 5, 3}},
        {"song import in pattern mode", true, false, {1, 4, 1, 4}, 1, {0, 0, 0}},
    };
    RebirthFileBuilder file = fixture();
    file.setLength(2, 31, 6);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s().bSongMode = row.songMode;
        s().song.songTick = 16 * 2 + 5;
        s().perfRecord.m103[0].currBank = 0;
        s().perfRecord.m109.currBank = s().perfRecord.m109.nextBank = 1;
        s().perfRecord.m109.currPatt = s().perfRecord.m109.nextPatt = 4;
        s().song.songTable = {};
        for (int bar = 0; bar < kBars; ++bar) {
            if (bar >= 2) s().song.songTable[0][bar] = {1, 1, 0};
            if (bar >= 1) s().song.songTable[2][bar] = {7, 3, 0};
        }
        s().automation.knobAutomation.fillLane(0, 0);
        for (int32_t step = 32; step < kSongSteps; ++step)
            s().automation.knobAutomation.at(step, 0) = 55;
        s().moduleStep = {4, 4, 4};
        dialogs.openNames = {write(file).string()};
        t.log.clear();
        if (row.songImport) {
            commands.mnuFileRebirthImport_Click();
        } else {
            commands.mnuFileImportRebPatt_Click();
        }

        const Module109& drums = s().perfRecord.m109;
        EXPECT_EQ(
            (std::array<int, 4>{drums.currBank, drums.currPatt, drums.nextBank, drums.nextPatt}),
            row.drums);
        EXPECT_EQ(s().perfRecord.m103[0].currBank, row.songMode ? 1 : 0);
        EXPECT_EQ(s().perfRecord.knobValue[0], row.cutoff);
        // The record for pattern mode keeps the file's Cutoff.
        if (row.songMode) {
            EXPECT_EQ(s().editSnapshot.knobValue[0], 1);
        }
        EXPECT_EQ(s().moduleStep, row.steps);
        std::vector<Call> digits;
        std::vector<Call> lamps;
        std::vector<Call> engineSteps;
        if (row.songMode) {
            digits = {{"setNextBankPatt", {0, 1, 1}},
                      {"setNextBankPatt", {1, 0, 0}},
                      {"setNextBankPatt", {2, 3, 7}}};
            for (int m = 0; m < kModules; ++m) {
                // 103A is edited: its lamps are the strip's second half.
                lamps.push_back({"setLEDBarFrame", {m, row.steps[m] + (m == 0 ? kSteps : 0)}});
                engineSteps.push_back({"SetModuleTick32", {m, row.steps[m]}});
            }
        }
        EXPECT_EQ(t.log.named("setNextBankPatt"), digits);
        EXPECT_EQ(t.log.named("refreshCurrBankPatt").size(), digits.size());
        EXPECT_EQ(t.log.named("setLEDBarFrame"), lamps);
        EXPECT_EQ(t.log.named("SetModuleTick32"), engineSteps);
    }
}

// The 96 patterns of `r` alone.
PerfRecord patternsOf(const PerfRecord& r) {
    PerfRecord patterns{};
    for (std::size_t m = 0; m < 2; ++m) patterns.m103[m].pattern = r.m103[m].pattern;
    patterns.m109.pattern = r.m109.pattern;
    return patterns;
}

// In song mode the pattern-mode record, which leaving song mode puts back and a save writes,
// takes the import too; its own choices (banks, patterns, drum knobs) stay.
TEST_F(RebirthImportCommandsTest, AnImportInSongModeIsKeptForPatternMode) {
    s().bSongMode = true;
    s().editSnapshot = s().perfRecord;
    s().editSnapshot.m103[0].currBank = 2;
    s().editSnapshot.knobValue[13] = 55;
    // A loop point changed in song mode only, before a cancelled import.
    s().perfRecord.m103[0].pattern[3].loopPoint = 5;
    const PerfRecord kept = s().editSnapshot;
    commands.mnuFileImportRebPatt_Click();
    EXPECT_EQ(perfRecordBytes(s().editSnapshot), perfRecordBytes(kept));

    for (const bool song : {false, true}) {
        SCOPED_TRACE(song ? "song import" : "pattern import");
        s().editSnapshot = kept;
        dialogs.openNames = {write(fixture()).string()};
        if (song) {
            commands.mnuFileRebirthImport_Click();
        } else {
            commands.mnuFileImportRebPatt_Click();
        }
        const PerfRecord& r = s().perfRecord;
        const PerfRecord& e = s().editSnapshot;
        EXPECT_EQ(e.m103[0].pattern[patternIndex(1, 1)].step[0].note, 7);
        EXPECT_EQ(e.m103[0].pattern[patternIndex(1, 1)].loopPoint, 2);
        EXPECT_EQ(e.m103[0].pattern[3].loopPoint, r.m103[0].pattern[3].loopPoint);
        EXPECT_EQ(perfRecordBytes(patternsOf(e)), perfRecordBytes(patternsOf(r)));
        EXPECT_EQ(e.tempo, 150);
        EXPECT_EQ(e.knobValue[0], 1);
        EXPECT_EQ(e.m103[0].currBank, 2);
        EXPECT_EQ(e.knobValue[13], 55);
    }
}

TEST_F(RebirthImportCommandsTest, CancelledDialogs) {
    s().perfRecord.m103[1].pattern[4].loopPoint = 20;
    s().perfRecord.m109.pattern[7].loopPoint = -3;

    commands.mnuFileImportRebPatt_Click();  // the file dialog is not answered
    // Loop points held to 0..15 and the patterns sent again, though nothing was imported.
    EXPECT_EQ(s().perfRecord.m103[1].pattern[4].loopPoint, 15);
    EXPECT_EQ(s().perfRecord.m109.pattern[7].loopPoint, 0);
    EXPECT_EQ(patternsSent(), everyPattern());

    s().perfRecord.m103[1].pattern[4].loopPoint = 20;
    const Document before = document();
    t.log.clear();
    commands.mnuFileRebirthImport_Click();
    EXPECT_EQ(document(), before);
    EXPECT_TRUE(patternsSent().empty());

    s().bDirty = true;
    s().bPlaying = true;
    dialogs.saveAnswers = {SaveAnswer::Cancel};
    t.log.clear();
    commands.mnuFileRebirthImport_Click();
    EXPECT_EQ(t.log.names(),
              (std::vector<std::string>{"clearStepInc", "StopPlay", "askYesNoCancel"}));
    EXPECT_EQ(dialogs.openRequests.size(), 2u);
    EXPECT_EQ(notice.shown, 0);
}

TEST_F(RebirthImportCommandsTest, FilesWithoutPatternsChangeNothing) {
    const std::vector<uint8_t> whole = fixture().bytes();
    const struct {
        const char* row;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"empty", {}},
        {"cut in the drum patterns", std::vector<uint8_t>(whole.begin(), whole.begin() + 12000)},
    };
    const Document before = document();
    const int16_t tempo = s().perfRecord.tempo;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const fs::path path = t.folder.path() / "bad.rbs";
        writeRaw(path, r.bytes);
        const int shown = notice.shown;
        dialogs.openNames = {path.string()};
        commands.mnuFileRebirthImport_Click();
        EXPECT_EQ(notice.shown, shown + 1);
        EXPECT_EQ(document(), before);
        EXPECT_EQ(s().perfRecord.tempo, tempo);
        EXPECT_FALSE(s().bDirty);
    }
    dialogs.openNames = {(t.folder.path() / "missing.rbs").string()};
    commands.mnuFileImportRebPatt_Click();
    EXPECT_EQ(document(), before);
    EXPECT_EQ(notice.shown, 3);
}

// A damaged part shows the notice; the patterns still arrive, and the song when chunks 0..2, the
// ones it is made of, are whole.
TEST_F(RebirthImportCommandsTest, ADamagedPartLeavesWhatDecoded) {
    const std::vector<uint8_t> whole = fixture().bytes();
    RebirthFileBuilder chunk3PastTheEnd = fixture();
    chunk3PastTheEnd.setChunkLengthField(3, 1000);
    RebirthFileBuilder chunk1TooLong = fixture();
    chunk1TooLong.setChunkLengthField(1, 40414);
    std::vector<uint8_t> garbage(20000);
    std::mt19937 random(16);
    for (uint8_t& b : garbage) b = static_cast<uint8_t>(random());

    const struct {
        const char* row;
        std::vector<uint8_t> bytes;
        bool song;
    } rows[] = {
        {"only chunk 3 damaged", chunk3PastTheEnd.bytes(), true},
        {"chunk 3 cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 6), true},
        {"chunk 1 damaged", chunk1TooLong.bytes(), false},
        {"no song tracks", std::vector<uint8_t>(whole.begin(), whole.begin() + 18868), false},
        {"patterns of noise, no chunk", garbage, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        s().perfRecord.tempo = 133;
        s().song.songTable[0][0] = {3, 3, 0};
        const SongTable before = s().song.songTable;
        const fs::path path = t.folder.path() / "damaged.rbs";
        writeRaw(path, r.bytes);
        const int shown = notice.shown;
        t.log.clear();
        dialogs.openNames = {path.string()};
        commands.mnuFileRebirthImport_Click();
        EXPECT_EQ(notice.shown, shown + 1);
        EXPECT_NE(s().perfRecord.tempo, 133);
        EXPECT_EQ(patternsSent(), everyPattern());
        EXPECT_EQ(s().song.songTable != before, r.song);
        EXPECT_FALSE(dialogs.busy);
    }
    // The pattern import alone reports the damage the same way.
    const fs::path path = t.folder.path() / "damaged.rbs";
    chunk3PastTheEnd.write(path);
    dialogs.openNames = {path.string()};
    const int shown = notice.shown;
    s().perfRecord.tempo = 133;
    commands.mnuFileImportRebPatt_Click();
    EXPECT_EQ(notice.shown, shown + 1);
    EXPECT_EQ(s().perfRecord.tempo, 150);
}

TEST_F(RebirthImportCommandsTest, AFifoIsRefusedWithoutWaiting) {
    const fs::path path = t.folder.path() / "song.rbs";
    const test::UnwrittenFifo fifo(path);
    const Document before = document();
    dialogs.openNames = {path.string(), path.string()};
    commands.mnuFileImportRebPatt_Click();
    commands.mnuFileRebirthImport_Click();
    EXPECT_FALSE(fifo.readerWaited());
    EXPECT_EQ(notice.shown, 2);
    EXPECT_EQ(document(), before);
}

}  // namespace
}  // namespace kelmora
