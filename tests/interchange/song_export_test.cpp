/*
 * Tests SongExport, which renders a range of the song into a Standard MIDI File. The cases cover
 * how a typed bar count becomes an ExportRange, the file dialog and the replace question, the
 * progress window and its cancel, and what happens when an export fails. They also check that the
 * live session comes out unchanged. Dialog answers are scripted in advance through ScriptedDialogs
 * queues, FakeProgress records what the export reports, and written files are read back with
 * test::readSmf or, once, with the external midicsv program. Each test gets a fresh fixture whose
 * session is the one from test::exportSession.
 */
#include "song_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/file_write.h"
#include "core/knob_automation.h"
#include "core/pattern_file.h"
#include "core/record_bytes.h"
#include "export_renderer.h"
#include "export_session.h"
#include "scripted_dialogs.h"
#include "smf_reader.h"
#include "test_core.h"

namespace kelmora {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads at most 1 MiB (1 << 20 bytes); a failed read gives an empty vector, which readSmf then
// rejects by throwing.
Bytes fileBytes(const std::filesystem::path& path) {
    return readFileStart(path, 1 << 20).value_or(Bytes{});
}

// The time of the file's last event: the stop, where the sounding notes end.
int64_t lastTime(const std::filesystem::path& path) {
    // Events are ordered track by track, not by time, so the maximum over all of them is taken
    // rather than the last element.
    int64_t last = 0;
    for (const test::SmfEvent& e : test::readSmf(fileBytes(path)).events) {
        last = std::max(last, e.time);
    }
    return last;
}

// Takes the progress window's place: records the range shown and every value set, and lets a test
// raise cancel through cancelled_.
class FakeProgress : public ExportProgress {
public:
    void showProgress(int minimum, int maximum, int value) override {
        shown = {minimum, maximum, value};
        // Showing resets cancel, so a test that cancels must set cancelled_ after the export has
        // shown the window, as the yield hook in the cancel test does.
        cancelled_ = false;
        visible = true;
    }
    void setProgress(int value) override { values.push_back(value); }
    bool cancelled() const override { return cancelled_; }
    void hideProgress() override { visible = false; }

    std::array<int, 3> shown{};
    std::vector<int> values;
    bool visible = false;
    bool cancelled_ = false;
};

struct SongExportTest : ::testing::Test {
    // The export session is copied into the object t.session points to, replacing its contents in
    // place rather than swapping the pointer.
    SongExportTest() {
        std::unique_ptr<Session> fresh = test::exportSession();
        *t.session = *fresh;
    }

    Session& session() { return *t.session; }
    std::filesystem::path midiPath(const char* name) { return t.folder.path() / name; }

    test::TestCore t;
    test::ScriptedDialogs dialogs;
    CommonDialog common;
    DocumentCommands documents{t.core, dialogs, common};
    FakeProgress progress;
    // Members are built in declaration order, so t, the dialogs and progress exist before
    // songExport takes references to them.
    SongExport songExport{t.core, dialogs, common, documents, progress};
};

struct CountCase {
    const char* text;
    int32_t songTick;
    // Empty when the text must be rejected, which leaves exportBars as it was.
    std::optional<int32_t> bars;  // nothing: the dialog shows its message
};

class BarCount : public SongExportTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(BarCount, IsRoundedAndClippedToTheSong) {
    const CountCase& c = GetParam();
    session().song.songTick = c.songTick;
    // Preset to 16 so a rejected count can be seen to leave it untouched.
    session().song.exportBars = 16;
    const std::optional<ExportRange> range = songExport.acceptBarCount(c.text);
    if (!c.bars) {
        EXPECT_FALSE(range.has_value());
        EXPECT_EQ(session().song.exportBars, 16);
        return;
    }
    ASSERT_TRUE(range.has_value());
    // A bar is 16 steps, and the range starts at the start of the bar holding songTick: songTick 3
    // * 16 + 9 gives startBar 3 and a range from 48.
    const int32_t startBar = c.songTick / 16;
    EXPECT_EQ(*range, (ExportRange{startBar * 16, (startBar + *c.bars) * 16}));
    EXPECT_EQ(session().song.exportBars, *c.bars);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarCount,
    ::testing::Values(CountCase{"0", 0, 1}, CountCase{"-5", 0, 1}, CountCase{"2.5", 0, 2},
                      CountCase{"3.5", 0, 4}, CountCase{" 7 ", 0, 7}, CountCase{"2000", 0, 1000},
                      CountCase{"16", 995 * 16, 5}, CountCase{"16", 3 * 16 + 9, 16},
                      CountCase{"99999999999999999999", 0, 1000}, CountCase{"1e400", 0, 1000},
                      CountCase{"1e-400", 0, 1}, CountCase{"abc", 0, {}}, CountCase{"", 0, {}},
                      CountCase{"12abc", 0, {}}, CountCase{"inf", 0, {}},
                      CountCase{"0x10", 0, {}}));

TEST(StartingBarLabelTest, ShowsTheOneBasedBar) {
    EXPECT_EQ(startingBarLabel(0), "[ Starting at Bar:1  ]");
    // The label shows songTick / 16 + 1: tick 995 * 16 + 3 lies in 0-based bar 995, shown as 996.
    EXPECT_EQ(startingBarLabel(995 * 16 + 3), "[ Starting at Bar:996  ]");
}

TEST_F(SongExportTest, LeavesTheLiveStateAsItWas) {
    Session& s = session();
    test::fillBusySong(s);
    // Tick 2 * 16 + 7 puts the start in bar 2, so "4" exports steps 32 to 96.
    s.song.songTick = 2 * 16 + 7;
    s.bSongMode = true;
    s.moduleStep = {3, 4, 5};
    s.perfRecord.m103[0].currPatt = 6;
    s.perfRecord.m109.nextBank = 2;
    s.bDirty = false;
    // A full copy to compare the session against after the export.
    const Session before = s;
    dialogs.saveNames = {midiPath("song.mid").string()};
    const std::optional<ExportRange> range = songExport.acceptBarCount("4");
    ASSERT_TRUE(range.has_value());
    // From here the log holds only the calls the export makes.
    t.log.clear();
    songExport.ExportToMID("", *range);

    EXPECT_EQ(perfRecordBytes(s.perfRecord), perfRecordBytes(before.perfRecord));
    EXPECT_EQ(s.song.songTick, before.song.songTick);
    EXPECT_EQ(s.bSongMode, before.bSongMode);
    EXPECT_EQ(s.moduleStep, before.moduleStep);
    EXPECT_EQ(s.automation.knobAutomation, before.automation.knobAutomation);
    EXPECT_FALSE(s.bPlaying);
    EXPECT_FALSE(s.bDirty);
    // The export may yield to the event loop but must call nothing else on the core.
    for (const std::string& name : t.log.names()) {
        EXPECT_TRUE(name == "yield" || name == "yieldAll") << "nothing else is called: " << name;
    }
    // Progress: from bar 2 to bar 6 + 2, moved and yielded at each bar start reached.
    EXPECT_EQ(progress.shown, (std::array<int, 3>{2, 8, 2}));
    EXPECT_EQ(progress.values, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_FALSE(progress.visible);
    // Four bars of 16 steps end at 1920, which is 30 file time units per step, as this and the
    // later time checks use.
    EXPECT_EQ(lastTime(midiPath("song.mid")), 4 * 16 * 30);
}

TEST_F(SongExportTest, AsksForAMidiFileAndRemembersItsNameWithoutTheSuffix) {
    common.fileName = "last";
    dialogs.saveNames = {midiPath("tune.mid").string()};
    songExport.ExportToMID("", {0, 16});
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    // The dialog proposes the name remembered in common.fileName.
    EXPECT_EQ(dialogs.saveRequests[0].fileName, "last");
    EXPECT_EQ(dialogs.saveRequests[0].filter, "MIDI File (*.mid)|*.mid");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "mid");
    // The chosen name is kept without its .mid suffix.
    EXPECT_EQ(common.fileName, midiPath("tune").string());
    EXPECT_TRUE(std::filesystem::exists(midiPath("tune.mid")));
}

// The document dialogs ask for ".kmp" (the dialog adds it to a name typed without an extension)
// before and after an export, whose own dialog asks for ".mid"; each proposes the last name
// chosen without its extension.
TEST_F(SongExportTest, DocumentDialogsKeepTheirExtensionAroundAnExport) {
    const std::string groove = midiPath("groove").string();
    // The three save dialogs take these names in order: Save As, the export, then Save As again.
    dialogs.saveNames = {groove + ".kmp", groove + ".mid", groove + ".kmp"};
    // Only the second Save As finds an existing file, so only one question is asked, answered OK.
    dialogs.okAnswers = {true};
    documents.mnuSaveAs_Click();
    songExport.ExportToMID("", {0, 16});
    documents.mnuSaveAs_Click();  // over the file saved first: the question, then OK
    dialogs.openNames = {groove + ".kmp"};
    documents.mnuFileOpenPatt_Click();

    ASSERT_EQ(dialogs.saveRequests.size(), 3u);
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "kmp");
    EXPECT_EQ(dialogs.saveRequests[1].defaultSuffix, "mid");
    EXPECT_EQ(dialogs.saveRequests[1].fileName, groove);
    EXPECT_EQ(dialogs.saveRequests[2].defaultSuffix, "kmp");
    EXPECT_EQ(dialogs.saveRequests[2].fileName, groove);
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].defaultSuffix, "kmp");
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(groove + ".kmp"));
    EXPECT_TRUE(std::filesystem::exists(groove + ".mid"));
    EXPECT_EQ(session().fileName, groove + ".kmp");
}

TEST_F(SongExportTest, ACancelledFileDialogWritesNothing) {
    // No save name is scripted, so the file dialog returns without one.
    songExport.ExportToMID("", {0, 16});
    EXPECT_FALSE(progress.visible);
    // showProgress was never called, so shown keeps its zero initial value.
    EXPECT_EQ(progress.shown, (std::array<int, 3>{}));
    EXPECT_TRUE(std::filesystem::is_empty(t.folder.path()));
}

TEST_F(SongExportTest, CancelToTheReplaceQuestionAsksForTheFileAgain) {
    const auto existing = midiPath("old.mid");
    std::ofstream(existing) << "old";
    dialogs.saveNames = {existing.string(), existing.string()};
    // Refusing the first replace question brings the file dialog back; the second question is
    // accepted.
    dialogs.okAnswers = {false, true};
    songExport.ExportToMID("", {0, 16});
    EXPECT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    // The old text file was replaced by a readable SMF with seven tracks, one name slot per track.
    EXPECT_EQ(test::readSmf(fileBytes(existing)).trackNames.size(), 7u);
}

TEST_F(SongExportTest, CancelInTheProgressWindowKeepsTheBarsRenderedSoFar) {
    test::fillBusySong(session());
    dialogs.saveNames = {midiPath("song.mid").string()};
    // Cancel is raised at the first yield after two bar values have been set, that is after bar 2
    // of the 1000 requested.
    t.pump.onYield = [&] {
        if (progress.values.size() == 2) progress.cancelled_ = true;
    };
    songExport.ExportToMID("", {0, 16000});
    EXPECT_EQ(progress.values, (std::vector<int>{1, 2}));
    // The file keeps the two finished bars: 2 * 16 steps * 30 = 960.
    EXPECT_EQ(lastTime(midiPath("song.mid")), 2 * 16 * 30);
    // A cancel is not reported as an error message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SongExportTest, AFailedExportKeepsTheOldFileAndNamesIt) {
    const auto existing = midiPath("old.mid");
    std::ofstream(existing) << "old";
    // This offset together with the hit at step 9 makes the export fail, as the expectations below
    // show.
    session().midiConfig.noteOffset[0] = 3;
    Step103& step = session().perfRecord.m103[0].pattern[0].step[9];
    step.noteOn = kTrue;
    step.down = kTrue;
    dialogs.saveNames = {existing.string()};
    dialogs.okAnswers = {true};
    songExport.ExportToMID("", {0, 32});
    EXPECT_EQ(fileBytes(existing), (Bytes{'o', 'l', 'd'}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find(existing.string()), std::string::npos)
        << dialogs.messages[0];
    EXPECT_FALSE(progress.visible);
    // Only old.mid remains in the folder: the failed export leaves no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.folder.path()), {}), 1);
}

// Last notes stored outside MIDI, as another program may write them: the document opens with
// them in range, so every hit's note-off is a data byte and the export goes through.
TEST_F(SongExportTest, ADocumentWithLastNotesOutOfRangeOpensAndExports) {
    test::fillBusySong(session());
    session().perfRecord.m109.lastDrumNote.fill(255);
    session().perfRecord.m103[0].lastNote = 255;
    const auto document = t.folder.path() / "wild.kmp";
    ASSERT_FALSE(savePatternFile(t.core, document));
    ASSERT_TRUE(loadPatternFile(t.core, document));
    dialogs.saveNames = {midiPath("wild.mid").string()};
    songExport.ExportToMID("", {0, 16});
    // gtest streams the message only on failure, so front() is read only when there is a message.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    // One bar: 16 steps * 30 = 480.
    EXPECT_EQ(lastTime(midiPath("wild.mid")), 16 * 30);
}

TEST_F(SongExportTest, StopsPlaybackBeforeTheDialog) {
    session().bPlaying = true;
    songExport.mnuFileExport_Click();
    // While playing, the export menu stops playback once.
    EXPECT_EQ(t.log.named("StopPlay").size(), 1u);
    session().bPlaying = false;
    songExport.mnuFileExport_Click();
    // Already stopped, so StopPlay is not called again.
    EXPECT_EQ(t.log.named("StopPlay").size(), 1u);
}

// midicsv, an independent reader, takes the file without complaint and finds its events.
TEST_F(SongExportTest, AnIndependentReaderReadsTheFile) {
    test::fillBusySong(session());
    const auto path = midiPath("busy.mid");
    const auto csv = midiPath("busy.csv");
    dialogs.saveNames = {path.string()};
    // Bars 10 to 13.
    songExport.ExportToMID("", {16 * 10, 16 * 14});
    const std::string command =
        std::string(MIDICSV_PROGRAM) + " '" + path.string() + "' '" + csv.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(csv);
    std::string line;
    int notes = 0;
    int controls = 0;
    int programs = 0;
    std::vector<std::string> titles;
    while (std::getline(in, line)) {
        if (line.find("Note_on_c") != std::string::npos) ++notes;
        if (line.find("Control_c") != std::string::npos) ++controls;
        if (line.find("Program_c") != std::string::npos) ++programs;
        if (const auto at = line.find("Title_t, \""); at != std::string::npos) {
            // Skips the 10 characters of Title_t, " and drops the closing quote at the end of the
            // line.
            titles.push_back(line.substr(at + 10, line.size() - at - 11));
        }
    }
    const test::SmfFile file = test::readSmf(fileBytes(path));
    int expectedNotes = 0;
    int expectedControls = 0;
    int expectedPrograms = 0;
    // The reference counts come from readSmf, sorted by the high nibble of the status: 0x9n notes,
    // 0xBn controls, 0xCn programs.
    for (const test::SmfEvent& e : file.events) {
        expectedNotes += (e.bytes[0] & 0xF0) == 0x90 ? 1 : 0;
        expectedControls += (e.bytes[0] & 0xF0) == 0xB0 ? 1 : 0;
        expectedPrograms += (e.bytes[0] & 0xF0) == 0xC0 ? 1 : 0;
    }
    // An export with hardly any notes would make matching counts prove little.
    EXPECT_GT(expectedNotes, 1000);
    EXPECT_EQ(notes, expectedNotes);
    EXPECT_EQ(controls, expectedControls);
    EXPECT_EQ(programs, expectedPrograms);
    // The first track has an empty name; the other six are two per module, named as listed.
    EXPECT_EQ(titles, (std::vector<std::string>{"", "103A Bassline", "103A Bassline Control",
                                                "103B Bassline", "103B Bassline Control",
                                                "109 Drummer", "109 Drummer Control"}));
}

}  // namespace
}  // namespace kelmora
