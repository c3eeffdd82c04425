/*
 * Exercises the document commands (the save question, Save, Save As, Open and New) on a test core
 * whose dialogs are scripted. Each dialog returns the next queued answer or name and records every
 * question, message and file-dialog request, so each test can check both what was asked and what
 * changed. The fixture loads the panel, names the document "untitled.kmp" and then clears the call
 * log, so counts taken from the log cover only the command under test. Results are read from the
 * session fields, from files in the test's temporary folder, from the main window caption and from
 * the order of logged panel and engine calls.
 */
#include "document_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/config_files.h"
#include "core/defaults.h"
#include "core/pattern_file.h"
#include "file_names.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using test::Call;

// Every open and save request must carry exactly this filter text, together with the default
// suffix "kmp".
constexpr const char* kFilter = "Kelmora pattren (*.kmp)|*.kmp";

std::uintmax_t sizeOf(const fs::path& path) {
    return fs::file_size(path);
}

// The document commands over a started session whose document is "untitled.kmp".
class DocumentCommandsTest : public ::testing::Test {
protected:
    // The log is cleared last so that calls made by loadPanel do not count towards the later
    // named() counts.
    DocumentCommandsTest() {
        loadPanel(t.core);
        t.session->fileName = kUntitled;
        t.log.clear();
    }

    const fs::path& folder() const { return t.folder.path(); }
    Session& s() { return *t.session; }

    // A valid document at `path` whose tempo is `tempo`; the session is left as it was.
    void writeDocument(const fs::path& path, int16_t tempo) {
        // A second, independent core, so the tempo written to the file never reaches the fixture's
        // session.
        test::TestCore other;
        loadPanel(other.core);
        other.session->perfRecord.tempo = tempo;
        // The write must succeed before the test goes on; a false result is the success case here.
        ASSERT_FALSE(savePatternFile(other.core, path));
    }

    test::TestCore t;
    test::ScriptedDialogs dialogs;
    // Holds the last name chosen in a file dialog; later save and open requests start from it.
    CommonDialog dialog;
    // Declared after the members it refers to, so t, dialogs and dialog are already built when
    // commands binds to them.
    DocumentCommands commands{t.core, dialogs, dialog};
};

TEST_F(DocumentCommandsTest, SaveQuestionAnswers) {
    const fs::path target = folder() / "acid.kmp";
    // One row per way of answering the question: stop is the return value the caller acts on, and
    // dirtyAfter is whether the document is still unsaved.
    const struct {
        const char* row;
        SaveAnswer answer;
        std::string saveDialogName;  // what the Save dialog returns after Yes; "" cancels it
        bool stop;
        bool dirtyAfter;
    } rows[] = {
        {"yes, saved", SaveAnswer::Yes, target.string(), false, false},
        {"yes, save cancelled", SaveAnswer::Yes, "", true, true},
        {"no", SaveAnswer::No, "", false, true},
        {"cancel", SaveAnswer::Cancel, "", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // The target is removed for each row, so the existence check below reflects only this
        // row's answer.
        fs::remove(target);
        s().fileName = kUntitled;
        s().bDirty = true;
        dialogs.questions.clear();
        dialogs.saveAnswers = {row.answer};
        // After Yes on an untitled document, the Save dialog is shown and returns this name; an
        // empty name cancels the save.
        dialogs.saveNames = {row.saveDialogName};

        EXPECT_EQ(commands.wannaSaveYourWorkCancel(), row.stop);
        EXPECT_EQ(s().bDirty, row.dirtyAfter);
        // The file exists exactly when the save went through and cleared the dirty flag.
        EXPECT_EQ(fs::exists(target), !row.dirtyAfter);
        ASSERT_EQ(dialogs.questions.size(), 1u);
        // Only the file part of the name appears in the question, not its folder.
        EXPECT_EQ(dialogs.questions[0], "Save changes to untitled.kmp\nbefore closing ? ");
    }

    // Nothing changed: nothing asked.
    s().bDirty = false;
    // Cleared so that the emptiness check shows that a clean document asks nothing at all.
    dialogs.questions.clear();
    EXPECT_FALSE(commands.wannaSaveYourWorkCancel());
    EXPECT_TRUE(dialogs.questions.empty());
}

// The named file sits in a folder that does not exist, so Yes saves in place without a Save
// dialog, and the write fails.
TEST_F(DocumentCommandsTest, SaveQuestionNamesTheFileAndAFailedSaveStops) {
    s().fileName = (folder() / "gone" / "acid.kmp").string();
    s().bDirty = true;
    dialogs.saveAnswers = {SaveAnswer::Yes};

    // A failed save still stops the caller, as a Cancel would.
    EXPECT_TRUE(commands.wannaSaveYourWorkCancel());
    EXPECT_EQ(dialogs.questions.at(0), "Save changes to acid.kmp\nbefore closing ? ");
    EXPECT_TRUE(s().bDirty);
    ASSERT_EQ(dialogs.messages.size(), 1u);  // the failed write is reported
    EXPECT_TRUE(dialogs.saveRequests.empty());
}

// Untitled and dirty, with a file already at the chosen path: the first overwrite question is
// refused and the second is accepted.
TEST_F(DocumentCommandsTest, SaveUntitledOverExistingFileAsksUntilOk) {
    const fs::path target = folder() / "acid.kmp";
    std::ofstream(target) << "old";
    dialog.fileName = "/earlier/choice";
    s().bDirty = true;
    // One name for each pass of the Save dialog; both passes pick the same existing file.
    dialogs.saveNames = {target.string(), target.string()};
    dialogs.okAnswers = {false, true};

    commands.mnuFileSavePatt_Click();

    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    // The first pass opens at the name remembered from an earlier dialog.
    EXPECT_EQ(dialogs.saveRequests[0].fileName, "/earlier/choice");
    // The second pass opens at the chosen name without its last four characters, for example
    // ".../acid.kmp" becomes ".../acid".
    EXPECT_EQ(dialogs.saveRequests[1].fileName, withoutLastFour(target.string()));
    for (const FileDialogRequest& request : dialogs.saveRequests) {
        EXPECT_EQ(request.filter, kFilter);
        EXPECT_EQ(request.defaultSuffix, "kmp");
    }
    const std::string overwrite = target.string() + " already exists. Do\nyou want to replace it ?";
    EXPECT_EQ(dialogs.questions, (std::vector<std::string>{overwrite, overwrite}));
    // The three-byte "old" content was replaced by a full document.
    EXPECT_GT(sizeOf(target), 19232u);
    EXPECT_EQ(s().fileName, target.string());
    EXPECT_FALSE(s().bDirty);
    EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ acid.kmp ]");
    // Step-increment mode is ended on each pass through the dialog, not once per command.
    EXPECT_EQ(t.log.named("clearStepInc").size(), 2u);  // once per pass
}

// The first Save of an untitled document asks for a name. After that, Save writes to that name
// without asking, even when the file was removed in the meantime.
TEST_F(DocumentCommandsTest, SaveNamedWritesInPlaceAndSaveAsAsks) {
    const fs::path named = folder() / "named.kmp";
    dialogs.saveNames = {named.string()};
    commands.mnuFileSavePatt_Click();
    ASSERT_TRUE(fs::exists(named));
    EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ named.kmp ]");

    fs::remove(named);
    s().bDirty = true;
    commands.mnuFileSavePatt_Click();
    EXPECT_TRUE(fs::exists(named));
    // Still only the first request: the in-place save opened no dialog and asked no overwrite
    // question.
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_TRUE(dialogs.questions.empty());

    const fs::path copy = folder() / "copy.kmp";
    dialogs.saveNames = {copy.string()};
    // Save As opens the dialog even though the document has a name, and the session takes the new
    // name.
    commands.mnuSaveAs_Click();
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(s().fileName, copy.string());
    // Save As is over: the next Save writes in place again.
    commands.mnuFileSavePatt_Click();
    // The count stays at two, so the last Save went straight to "copy.kmp".
    EXPECT_EQ(dialogs.saveRequests.size(), 2u);
}

// The file lies in a folder that does not exist, so the save fails. Name, dirty flag and caption
// must stay as they were, and the busy state must be cleared again.
TEST_F(DocumentCommandsTest, FailedSaveKeepsDocumentStateAndSaysWhy) {
    const std::string name = (folder() / "gone" / "acid.kmp").string();
    s().fileName = name;
    s().bDirty = true;
    t.mainWindow.caption = "Kelmora 500Z [ acid.kmp ]";

    commands.mnuFileSavePatt_Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The error message names the file it could not write.
    EXPECT_NE(dialogs.messages[0].find("acid.kmp"), std::string::npos);
    EXPECT_TRUE(s().bDirty);
    EXPECT_EQ(s().fileName, name);
    EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ acid.kmp ]");
    EXPECT_FALSE(dialogs.busy);
}

// Opens a file written with tempo 97 while the session holds a different name.
TEST_F(DocumentCommandsTest, OpenLoadsNamesAndRedraws) {
    const fs::path file = folder() / "acid.kmp";
    writeDocument(file, 97);
    s().fileName = "/songs/before.kmp";
    dialogs.openNames = {file.string()};

    commands.mnuFileOpenPatt_Click();

    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    // The Open dialog starts at the current document name without its ".kmp".
    EXPECT_EQ(dialogs.openRequests[0].fileName, "/songs/before");
    EXPECT_EQ(dialogs.openRequests[0].filter, kFilter);
    EXPECT_EQ(dialogs.openRequests[0].defaultSuffix, "kmp");
    // The chosen name, without its last four characters, is remembered for the next dialog.
    EXPECT_EQ(dialog.fileName, withoutLastFour(file.string()));
    EXPECT_EQ(s().perfRecord.tempo, 97);
    EXPECT_EQ(s().fileName, file.string());
    EXPECT_FALSE(s().bDirty);
    EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ acid.kmp ]");
    // After the load the panel redraws both bass-line patterns and every knob.
    EXPECT_EQ(t.log.named("refresh103Patt").size(), 2u);
    EXPECT_EQ(t.log.named("refreshKnob").size(), 20u);
    // Every voice button dark, then the loaded voice lit: only one looks selected.
    const std::vector<std::string> names = t.log.names();
    // If darkenVoiceButtons were never logged, find would return end() and the ordering check
    // would fail.
    const auto darken = std::find(names.begin(), names.end(), "darkenVoiceButtons");
    EXPECT_LT(darken, std::find(names.begin(), names.end(), "refresh109Patt"));
    EXPECT_FALSE(dialogs.busy);
}

// Opening does not stop playback. A stop that happens while the file is loading is not undone when
// the open finishes.
TEST_F(DocumentCommandsTest, PlaybackGoesOnThroughAnOpenAndAStopMeanwhileHolds) {
    const fs::path file = folder() / "acid.kmp";
    writeDocument(file, 97);
    s().bPlaying = true;
    // Two names, one for each Open below.
    dialogs.openNames = {file.string(), file.string()};
    commands.mnuFileOpenPatt_Click();
    EXPECT_TRUE(s().bPlaying);

    // A tick that stops playback while the file loads.
    t.pump.onYield = [this] { s().bPlaying = false; };
    commands.mnuFileOpenPatt_Click();
    EXPECT_FALSE(s().bPlaying);
}

// The file has the right suffix but invalid content. Loading fails, and every part of the old
// document, song mode included, must come back.
TEST_F(DocumentCommandsTest, FailedOpenKeepsTheDocument) {
    const fs::path bad = folder() / "bad.kmp";
    std::ofstream(bad) << "not a document";
    s().fileName = "/songs/before.kmp";
    s().bDirty = true;
    s().bSongMode = true;
    s().perfRecord.tempo = 123;
    t.mainWindow.caption = "Kelmora 500Z [ before.kmp ]";
    // The document is dirty, so the save question comes first; No lets the open go on without
    // saving.
    dialogs.saveAnswers = {SaveAnswer::No};
    dialogs.openNames = {bad.string()};

    commands.mnuFileOpenPatt_Click();

    // The load failure is reported once through the panel's message box.
    EXPECT_EQ(t.log.named("showMessageBox").size(), 1u);
    EXPECT_EQ(s().fileName, "/songs/before.kmp");
    EXPECT_TRUE(s().bDirty);
    EXPECT_EQ(s().perfRecord.tempo, 123);
    EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ before.kmp ]");
    // Out of song mode for the load, and back in since nothing was loaded.
    EXPECT_EQ(t.log.named("SongSwitch"),
              (std::vector<Call>{{"SongSwitch", {0}}, {"SongSwitch", {1}}}));
}

// Cancel at the save question stops the open before any file dialog is shown.
TEST_F(DocumentCommandsTest, CancelledOpenChangesNothing) {
    s().bDirty = true;
    dialogs.saveAnswers = {SaveAnswer::Cancel};
    commands.mnuFileOpenPatt_Click();
    EXPECT_TRUE(dialogs.openRequests.empty());

    dialogs.saveAnswers = {SaveAnswer::No};
    // No saved answer for the Open dialog is queued, so it returns no name and the open ends
    // there.
    commands.mnuFileOpenPatt_Click();  // the dialog is cancelled
    EXPECT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(s().fileName, kUntitled);
    EXPECT_TRUE(s().bDirty);
}

// Every field New should reset is set to something other than its default; the current bank and
// pattern of each module are set as well.
TEST_F(DocumentCommandsTest, NewResetsTheDocumentAndBuildsItsSong) {
    PerfRecord& r = s().perfRecord;
    r.tempo = 77;
    r.m103[0].pattern[5].step[3].note = 9;
    r.m103[0].currBank = 2;
    r.m103[0].currPatt = 5;
    r.m109.currPatt = 3;
    r.knobValue[4] = 90;
    s().song.songTable[1][400] = {.patt = 7, .bank = 3};
    s().song.songTick = 1234;
    s().fileName = "/songs/acid.kmp";

    commands.mnuFileNew_Click();

    // The fixture left bDirty false, so New starts without the save question.
    EXPECT_TRUE(dialogs.questions.empty());  // nothing was changed
    // New leaves song mode and does not switch it back on.
    EXPECT_EQ(t.log.named("SongSwitch"), (std::vector<Call>{{"SongSwitch", {0}}}));
    EXPECT_EQ(r.tempo, 140);
    // Pattern content is cleared, yet the current selection survives, and the song rows are built
    // from it.
    EXPECT_EQ(r.m103[0].pattern[5].step[3].note, 0);
    EXPECT_EQ(r.knobValue[4], 0);
    for (int bar : {0, 400, 999}) {
        // Row 0 repeats module 0's current pattern 5 of bank 2 in every bar; row 2 repeats the
        // 109's pattern 3.
        EXPECT_EQ(s().song.songTable[0][bar], (SongCell{.patt = 5, .bank = 2}));
        EXPECT_EQ(s().song.songTable[1][bar], (SongCell{.patt = 0, .bank = 0}));
        EXPECT_EQ(s().song.songTable[2][bar], (SongCell{.patt = 3, .bank = 0}));
    }
    for (int k = 0; k < kKnobs; ++k) {
        // Knobs 0 to 11 start at 0 and all the others at 100, at every song step.
        const int expected = k < 12 ? 0 : 100;
        for (int32_t step : {0, 7777, kSongSteps - 1}) {
            ASSERT_EQ(s().automation.knobAutomation.at(step, k), expected) << k << " " << step;
        }
    }
    EXPECT_EQ(s().song.songTick, 0);
    EXPECT_EQ(s().fileName, kUntitled);
    EXPECT_FALSE(s().bDirty);
    EXPECT_EQ(t.mainWindow.caption, "Kelmora 500Z [ untitled.kmp ]");
    EXPECT_FALSE(dialogs.busy);
}

// New reloads the global configuration file but keeps the MIDI devices and sync offset chosen
// during this run.
TEST_F(DocumentCommandsTest, NewKeepsThisRunsDevicesAndDelay) {
    MidiConfig& c = s().midiConfig;
    c.inDevice = 1;
    c.outDevice = 0;
    c.syncDevice = 1;
    c.syncOffset = 2;
    c.controlChannel = 5;
    // Writes the configuration that New will read back.
    ASSERT_FALSE(saveGlobalConfig(t.core));
    // Chosen since the last save.
    c.inDevice = 0;
    c.outDevice = 2;
    c.syncDevice = -1;
    c.syncOffset = -3;
    c.controlChannel = 9;
    t.log.clear();

    commands.mnuFileNew_Click();

    EXPECT_EQ(c.inDevice, 0);
    EXPECT_EQ(c.outDevice, 2);
    EXPECT_EQ(c.syncDevice, -1);
    EXPECT_EQ(c.syncOffset, -3);
    // The control channel is not among the kept settings, so it takes the value saved in the file.
    EXPECT_EQ(c.controlChannel, 5);  // the other settings come from the file
    const std::vector<Call> offsets = t.log.named("SetSyncOffset32");
    ASSERT_FALSE(offsets.empty());
    // The engine receives the kept sync offset last, so it is the one in force.
    EXPECT_EQ(offsets.back().args, (std::vector<int32_t>{-3}));
}

TEST_F(DocumentCommandsTest, CommandsEndCtrlStepMode) {
    // Open and Save As end with cancelled dialogs, because no names are queued.
    commands.mnuFileNew_Click();
    commands.mnuFileOpenPatt_Click();
    commands.mnuSaveAs_Click();
    // Save As clears it, then Save once more.
    EXPECT_EQ(t.log.named("clearStepInc").size(), 4u);
}

}  // namespace
}  // namespace kelmora
