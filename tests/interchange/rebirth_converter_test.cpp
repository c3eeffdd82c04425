/*
 * Tests the ReBirth-to-MIDI converter from the chosen song to the written file. The fixture writes
 * a two-bar song with one step and one knob track into a temporary folder, then chooses it through
 * scripted dialogs, so each test starts with a song selected. Each test passes the dialog's text
 * fields to `OK_Button_Click` and checks what comes out: the dialogs it requested, the messages it
 * showed, the progress it reported, and the tracks and notes of the file it wrote. Refused,
 * cancelled and failing runs must leave no MIDI file behind.
 */
#include "rebirth_converter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "rebirth_file_builder.h"
#include "scripted_dialogs.h"
#include "smf_reader.h"
#include "temp_folder.h"
#include "unwritten_fifo.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using test::RebirthFileBuilder;
using test::trackData;

// Counts the corrupt-file notices, so a test can check that exactly one more was shown for a
// refused song.
class NoticeCount : public CorruptFileNotice {
public:
    void showCorruptFile() override { ++shown; }
    int shown = 0;
};

// Keeps the last progress value; -1 means `setProgress` was never called, which the cancel tests
// rely on.
class NoProgress : public ConvertProgress {
public:
    void setProgress(int value) override { last = value; }
    void setDrumShare(int) override {}
    int last = -1;
};

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RebirthConverterTest : public ::testing::Test {
protected:
    // The song file must exist before `chooseSong` runs, since the scripted open dialog only hands
    // back its name.
    RebirthConverterTest() {
        RebirthFileBuilder file;
        file.setByte(154, 2);  // two bars
        file.setStep(0, 0, 0, {5, 0, 4, 0});
        file.setTrack(0, trackData(100, {{0, 14, 0}, {0, 15, 1}, {64, 14, 0}}));
        file.write(songPath);
        dialogs.openNames = {songPath.string()};
        // Checked in the constructor, so a song that fails to be chosen shows up in every test.
        EXPECT_TRUE(converter.chooseSong());
    }

    // Changes one field of the design texts.
    static ConverterTexts texts(int field = -1, const std::string& text = "") {
        ConverterTexts t = converterDesignTexts();
        // A field of -1 leaves the design texts as they are; `texts(TOP_303_Cutoff, "")` empties
        // just that one field.
        if (field >= 0) t[static_cast<std::size_t>(field)] = text;
        return t;
    }

    // Declared before the paths, because members are initialised in declaration order and both
    // paths are built from this folder.
    test::TempFolder folder;
    fs::path songPath = folder.path() / "acid.rbs";
    fs::path midiPath = folder.path() / "acid.mid";
    test::ScriptedDialogs dialogs;
    NoticeCount notice;
    NoProgress progress;
    // Declared last, so the dialogs and the notice it holds by reference already exist.
    RebirthConverter converter{dialogs, notice};
};

TEST_F(RebirthConverterTest, TheOpenDialogAcceptsBothCasesOfTheExtension) {
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].title, "Select ReBirth Song for conversion");
    const std::string filter = dialogs.openRequests[0].filter;
    EXPECT_NE(filter.find("*.rbs"), std::string::npos);
    EXPECT_NE(filter.find("*.RBS"), std::string::npos);
}

TEST_F(RebirthConverterTest, TheDesignSettingsWriteTheSongBesideIt) {
    dialogs.saveNames = {midiPath.string()};
    // A successful conversion returns false, just as a cancelled one does.
    EXPECT_FALSE(converter.OK_Button_Click(texts(), progress));
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    // The proposed name is the song's path with its extension dropped.
    EXPECT_EQ(dialogs.saveRequests[0].fileName, (folder.path() / "acid").string());
    EXPECT_EQ(dialogs.saveRequests[0].title, "Output MIDI File to ");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "mid");
    const test::SmfFile smf = test::readSmf(fileBytes(midiPath));
    EXPECT_EQ(smf.trackNames,
              (std::vector<std::string>{"Kelmora Converter", "Top 303", "Top 303 Knobs", "Mid 303",
                                        "Mid 303 Knobs", "808 "}));
    const auto notes = smf.channelEvents(1);
    ASSERT_EQ(notes.size(), 64u);
    // 0x90 is a note-on on channel 1, and 90 is the design velocity.
    EXPECT_EQ(notes[0].bytes, (std::vector<uint8_t>{0x90, 36 + 5 + 24, 90}));
    // The progress reaches 100 only once the file is written.
    EXPECT_EQ(progress.last, 100);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RebirthConverterTest, FieldsOutOfRangeOrEmptyAreRefusedByName) {
    struct Case {
        int field;
        std::string text;
        std::string message;
    };
    // Each message names the field and its range. A number too large for any integer, trailing
    // letters and an empty text are all refused, not cut short.
    const Case cases[] = {
        {TOP_303_MIDI_Channel, "0", "Top 303 MIDI Channel: enter a number from 1 to 16."},
        {MID_303_MIDI_Channel, "17", "Mid 303 MIDI Channel: enter a number from 1 to 16."},
        {DRUMS_MIDI_Channel, "", "808 MIDI Channel: enter a number from 1 to 16."},
        {TOP_303_Base_Note, "128", "Top 303 Base Note Offset: enter a number from 0 to 127."},
        {MID_303_Note_Velocity, "", "Mid 303 Note Velocity: enter a number from 0 to 127."},
        {TOP_303_Decay, "99999999999999999999", "Top 303 Decay: enter a number from 0 to 127."},
        {MID_303_Accent, "1a", "Mid 303 Accent: enter a number from 0 to 127."},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        // A refusal returns the number of the refused field.
        EXPECT_EQ(converter.OK_Button_Click(texts(c.field, c.text), progress), c.field) << c.text;
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    }
    // No refused case got as far as the save dialog.
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_FALSE(fs::exists(midiPath));
}

TEST_F(RebirthConverterTest, FieldsReadIntoTheSettings) {
    // An empty controller field is accepted and leaves that knob without a controller.
    ConverterTexts t = texts(TOP_303_Cutoff, "");
    // Spaces around a number are accepted.
    t[MID_303_MIDI_Channel] = " 16 ";
    t[MID_303_Base_Note] = "0";
    t[MID_303_Accent] = "127";
    const ConverterFieldCheck check = CheckSettings(t);
    ASSERT_TRUE(check.settings);
    const ConverterSettings& s = *check.settings;
    EXPECT_EQ(s.bassLine[0].knobController, (KnobControllers{std::nullopt, 13, 14, 15, 16}));
    EXPECT_EQ(s.bassLine[1].channel, 16);
    EXPECT_EQ(s.bassLine[1].baseNote, 0);
    // The velocity was not changed, so it keeps its design value of 90.
    EXPECT_EQ(s.bassLine[1].velocity, 90);
    EXPECT_EQ(s.bassLine[1].knobController[4], 127);
    EXPECT_EQ(s.drumChannel, 10);
}

// An existing file is replaced only after OK to the question; Cancel shows the dialog again,
// proposing the name just chosen.
TEST_F(RebirthConverterTest, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    const fs::path other = folder.path() / "other.mid";
    // Both files start with three bytes, so a size of 3 later shows that neither was overwritten.
    for (const fs::path& path : {midiPath, other}) std::ofstream(path) << "old";
    const std::string question = " already exists. Do\nyou want to replace it ?";

    dialogs.saveNames = {other.string(), midiPath.string()};
    // Both replace questions are declined, and the third save dialog has no scripted name, so it
    // is cancelled.
    dialogs.okAnswers = {false, false};
    EXPECT_FALSE(converter.OK_Button_Click(texts(), progress));
    ASSERT_EQ(dialogs.saveRequests.size(), 3u);  // the third is cancelled
    EXPECT_EQ(dialogs.saveRequests[0].fileName, (folder.path() / "acid").string());
    EXPECT_EQ(dialogs.saveRequests[1].fileName, (folder.path() / "other").string());
    EXPECT_EQ(dialogs.saveRequests[2].fileName, (folder.path() / "acid").string());
    EXPECT_EQ(dialogs.questions,
              (std::vector<std::string>{other.string() + question, midiPath.string() + question}));
    EXPECT_EQ(fileBytes(midiPath).size(), 3u);
    EXPECT_EQ(fileBytes(other).size(), 3u);
    // The conversion never started.
    EXPECT_EQ(progress.last, -1);

    dialogs.questions.clear();
    dialogs.saveNames = {midiPath.string()};
    dialogs.okAnswers = {true};
    // This time the answer is OK, so the file is replaced with the full six-track song.
    EXPECT_FALSE(converter.OK_Button_Click(texts(), progress));
    EXPECT_EQ(dialogs.questions, std::vector<std::string>{midiPath.string() + question});
    EXPECT_EQ(test::readSmf(fileBytes(midiPath)).trackNames.size(), 6u);
}

TEST_F(RebirthConverterTest, ACancelledSaveDialogWritesNothing) {
    // No save name is scripted, so the save dialog is cancelled.
    EXPECT_FALSE(converter.OK_Button_Click(texts(), progress));
    EXPECT_FALSE(fs::exists(midiPath));
    EXPECT_EQ(progress.last, -1);
}

// Any damaged chunk refuses the whole song, even chunk 3, which no track is made of.
TEST_F(RebirthConverterTest, ACorruptSongShowsTheNoticeAndWritesNothing) {
    for (const int chunk : {1, 3}) {
        SCOPED_TRACE(chunk);
        RebirthFileBuilder bad;
        // The damaged song replaces the chosen one after `chooseSong`, so the conversion reads the
        // file again when OK is clicked.
        bad.setChunkLengthField(chunk, 40414);
        bad.write(songPath);
        dialogs.saveNames = {midiPath.string()};
        // Taken on each pass, because the count keeps growing across the loop.
        const int shown = notice.shown;
        EXPECT_FALSE(converter.OK_Button_Click(texts(), progress));
        EXPECT_EQ(notice.shown, shown + 1);
        EXPECT_FALSE(fs::exists(midiPath));
    }
}

TEST_F(RebirthConverterTest, AFifoAsTheSongIsRefusedWithoutWaiting) {
    fs::remove(songPath);
    // A FIFO with no writer stands where the song was; opening it for reading in the usual way
    // would block.
    const test::UnwrittenFifo fifo(songPath);
    dialogs.saveNames = {midiPath.string()};
    EXPECT_FALSE(converter.OK_Button_Click(texts(), progress));
    EXPECT_FALSE(fifo.readerWaited());
    // The FIFO is refused as a corrupt song, with one notice.
    EXPECT_EQ(notice.shown, 1);
    EXPECT_FALSE(fs::exists(midiPath));
}

TEST_F(RebirthConverterTest, AFailedWriteShowsAMessageAndLeavesNoFile) {
    // The parent folder does not exist, so the write must fail.
    const fs::path missing = folder.path() / "no such folder" / "acid.mid";
    dialogs.saveNames = {missing.string()};
    EXPECT_FALSE(converter.OK_Button_Click(texts(), progress));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(fs::exists(missing));
    // Only the song is left in the folder, so the failed write left no partial file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// midicsv, an independent reader, takes the converted file and finds its tracks and notes.
TEST_F(RebirthConverterTest, AnIndependentReaderReadsTheFile) {
    dialogs.saveNames = {midiPath.string()};
    converter.OK_Button_Click(texts(), progress);
    const fs::path csv = folder.path() / "acid.csv";
    const std::string command =
        std::string(MIDICSV_PROGRAM) + " '" + midiPath.string() + "' '" + csv.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(csv);
    std::string line;
    std::vector<std::string> titles;
    int notes = 0;
    while (std::getline(in, line)) {
        if (line.find("Note_on_c") != std::string::npos) ++notes;
        const auto title = line.find("Title_t, \"");
        // The skipped prefix is 10 characters long, and the length drops one more character for
        // the closing quote.
        if (title != std::string::npos)
            titles.push_back(line.substr(title + 10, line.size() - title - 11));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Kelmora Converter", "Top 303", "Top 303 Knobs",
                                                "Mid 303", "Mid 303 Knobs", "808 "}));
    // Counts note-on lines across the whole file as `midicsv` writes it.
    EXPECT_EQ(notes, 32);
}

}  // namespace
}  // namespace kelmora
