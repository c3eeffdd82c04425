/*
 * Tests the loading and saving of the global configuration: a fixed-size binary MIDI record in
 * kConfigFileName and a text file of knob captions in kLabelsFileName. Helpers build a start
 * configuration and a stored one, turn records into bytes with midiConfigBytes and compare them
 * byte for byte. Each test uses a fresh TestCore, writes files into its config folder, then calls
 * loadGlobalConfig or saveGlobalConfig. It then checks the session, the exact sequence of logged
 * engine and panel calls, and the files left on disk. Load cases cover missing, empty, short,
 * long, out-of-range and special files; save cases cover field offsets, failures, links and round
 * trips.
 */
#include "core/config_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "core/record_bytes.h"
#include "test_core.h"
#include "unwritten_fifo.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using test::Call;

// Binary mode keeps "\r\n" and record bytes exactly as given; the temporary stream is flushed and
// closed at the end of the statement.
void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Reads the whole file in binary. A file that cannot be opened yields an empty string, because the
// iterator starts at end.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The record's bytes as the text a file would hold, so cases can write whole, truncated or padded
// records.
std::string recordText(const MidiConfig& config) {
    std::vector<uint8_t> bytes = midiConfigBytes(config);
    return {bytes.begin(), bytes.end()};
}

::testing::AssertionResult sameRecord(const MidiConfig& actual, const MidiConfig& expected) {
    // Comparing serialized bytes covers every field, including devices and spare values. A failure
    // names the first differing byte offset, which maps onto the layout checked in
    // WritesEachFieldAtItsOffset.
    const std::vector<uint8_t> a = midiConfigBytes(actual);
    const std::vector<uint8_t> e = midiConfigBytes(expected);
    // Only the position in `a` is used; reaching a.end() means no byte of `a` differed.
    auto [differs, unused] = std::ranges::mismatch(a, e);
    if (differs == a.end()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "records differ from byte " << (differs - a.begin());
}

// The config is taken by value, so the caller's copy is never changed; cases are written as small
// edits of start or stored.
MidiConfig with(MidiConfig config, const std::function<void(MidiConfig&)>& change) {
    change(config);
    return config;
}

// The session as if `config` had been read from "kelmora.cfg": its devices are the stored ones.
void readInto(Session& s, const MidiConfig& config) {
    // Saving writes storedMidiDevices rather than the run's devices, so a session "read" from a
    // file must carry the same device numbers.
    s.midiConfig = config;
    s.storedMidiDevices = deviceNumbers(config);
}

// Twenty captions: two runs of six for the bass-line knobs, then eight drum-side ones. Loads
// without a labels file must leave this array exactly as set.
const std::array<std::string, kKnobs> kDefaultCaptions = {
    "Cutoff", "Res",     "Env.Amt", "Decay",  "Ctrl.1", "Accent", "Cutoff",
    "Res",    "Env.Amt", "Decay",   "Ctrl.1", "Accent", "BDrum",  "Snare",
    "Clap",   "ClHt1",   "ClHt2",   "OpHat",  "Loop",   "Accent"};

// What the defaults leave before the files are read.
MidiConfig startConfig() {
    // Knob k listens to controller 12 + k through ccMap. Only the first twelve knobs send
    // controllers, 12..17 twice over; the other eight send none (-1).
    MidiConfig c;
    c.drumNoteDefault = {36, 38, 39, 42, 44, 46, 48};
    c.selectBase = 60;
    c.stepBase = 36;
    c.accentNote = 74;
    c.downNote = 59;
    c.upNote = 73;
    c.keyMap.fill({.module = -1, .patt = -1});
    c.keyMap[1] = {.module = 0, .patt = 0};
    c.ccMap.fill(-1);
    // For example, k = 0 sets ccMap[12] = 0 and k = 19 sets ccMap[31] = 19.
    for (int k = 0; k < kKnobs; ++k) c.ccMap[12 + k] = static_cast<int16_t>(k);
    c.ccNumber = {12, 13, 14, 15, 16, 17, 12, 13, 14, 15, 16, 17, -1, -1, -1, -1, -1, -1, -1, -1};
    c.channel = {0, 1, 9};
    c.velocity = {100, 100};
    c.noteOffset = {36, 36};
    c.inDevice = -1;
    c.outDevice = -1;
    return c;
}

// A stored configuration unlike the start one in every field, each value in its range.
MidiConfig storedConfig() {
    // Chosen so that each field differs from startConfig, which lets a fallback to the start value
    // show up as a byte difference.
    MidiConfig c;
    c.drumNoteDefault = {35, 37, 40, 41, 43, 45, 47};
    c.selectBase = 115;
    c.stepBase = 0;
    c.accentNote = 80;
    c.downNote = 50;
    c.upNote = 70;
    for (int e = 0; e < kKeyMapEntries; ++e) {
        // e % 3 gives modules 0..2 and e % 8 gives patterns 0..7, the largest values the load
        // keeps (module 3 and pattern 8 are rejected below).
        c.keyMap[e] = {.module = static_cast<int16_t>(e % 3), .patt = static_cast<int16_t>(e % 8)};
    }
    // Yields 19 down to -1 and wraps: cc 0 gives 19, cc 20 gives -1, cc 21 gives 19 again. This
    // spans every legal value, from -1 (no knob) to knob 19.
    for (int cc = 0; cc < kControllers; ++cc) c.ccMap[cc] = static_cast<int16_t>(19 - cc % 21);
    c.controlChannel = 5;
    c.phraseChannel = 6;
    // Controllers 100..119, all inside 0..127.
    for (int k = 0; k < kKnobs; ++k) c.ccNumber[k] = static_cast<int16_t>(100 + k);
    c.channel = {2, 3, 10};
    c.velocity = {90, 80};
    c.noteOffset = {24, 48};
    c.inDevice = 2;
    c.outDevice = 3;
    c.drumSounding = {kTrue, 0, 0, kTrue, 0, 0, 0};
    c.statusBarOn = kTrue;
    c.syncDevice = 1;
    c.syncOffset = 4;
    return c;
}

// The calls of a load that found "kelmora.cfg", in their fixed order.
std::vector<Call> loadCalls(const MidiConfig& c) {
    // The test compares the whole sequence, so reordering these calls in loadGlobalConfig breaks
    // every case that has a file.
    std::vector<Call> calls = {
        {"Set103Vel32", {0, c.velocity[0]}},          {"Set103Vel32", {1, c.velocity[1]}},
        {"Set103NoteOffset32", {0, c.noteOffset[0]}}, {"Set103NoteOffset32", {1, c.noteOffset[1]}},
        {"Set103Chan32", {0, c.channel[0]}},          {"Set103Chan32", {1, c.channel[1]}},
        {"Set109Chan32", {2, c.channel[2]}},
    };
    for (int k = 0; k < kKnobs; ++k) calls.push_back({"DefineController32", {k, c.ccNumber[k]}});
    // The status bar call carries a boolean derived from statusBarOn, not the raw stored value;
    // for example 0x292a would still send 1.
    calls.push_back({"showStatusBar", {c.statusBarOn != 0}});
    calls.push_back({"SetSyncOffset32", {c.syncOffset}});
    return calls;
}

TEST(LoadGlobalConfig, ReadsTheRecordAndSendsItsSettings) {
    const MidiConfig start = startConfig();
    const MidiConfig stored = storedConfig();

    // A file that ends after ccMap(63).
    const std::size_t shortLength = 189 + 2 * 64;
    // 189 + 2 * 64 = 317 bytes: ccMap starts at offset 189 with two-byte entries, so the file ends
    // right after ccMap(63). Everything before it comes from stored; every later field stays at
    // its start value.
    const MidiConfig shortRead = with(start, [&](MidiConfig& c) {
        c.drumNoteDefault = stored.drumNoteDefault;
        c.selectBase = stored.selectBase;
        c.stepBase = stored.stepBase;
        c.accentNote = stored.accentNote;
        c.downNote = stored.downNote;
        c.upNote = stored.upNote;
        c.keyMap = stored.keyMap;
        std::copy_n(stored.ccMap.begin(), 64, c.ccMap.begin());
    });

    // Each value is one step below its range: selectBase's low end is 1, stepBase's is 0, notes'
    // is 0 and ccMap's and ccNumber's is -1.
    const MidiConfig below = with(stored, [](MidiConfig& c) {
        c.ccMap[1] = -2;
        c.keyMap[1].module = -2;
        c.keyMap[2].patt = -1;
        c.selectBase = 0;
        c.stepBase = -1;
        c.accentNote = -1;
        c.downNote = -1;
        c.upNote = -1;
        c.ccNumber[0] = -2;
        c.syncOffset = -5;
    });
    // A rejected ccMap value or key map half becomes -1, and a bad half clears the whole keyMap
    // entry. The notes, bases, ccNumber and syncOffset fall back to the value already in the
    // session.
    const MidiConfig belowRead = with(stored, [&](MidiConfig& c) {
        c.ccMap[1] = -1;
        c.keyMap[1] = {.module = -1, .patt = -1};
        c.keyMap[2] = {.module = -1, .patt = -1};
        c.selectBase = start.selectBase;
        c.stepBase = start.stepBase;
        c.accentNote = start.accentNote;
        c.downNote = start.downNote;
        c.upNote = start.upNote;
        c.ccNumber[0] = start.ccNumber[0];
        c.syncOffset = start.syncOffset;
    });

    // Each value is just past its high end: knob index 19, module 2, pattern 7, channel 15, note
    // 127, selectBase 115, stepBase 111 and syncOffset 4.
    const MidiConfig above = with(stored, [](MidiConfig& c) {
        c.ccMap[2] = 20;
        c.keyMap[3].module = 3;
        c.keyMap[4].patt = 8;
        c.channel = {16, 200, 255};
        c.controlChannel = 16;
        c.phraseChannel = 16;
        c.drumNoteDefault[0] = 128;
        c.drumNoteDefault[6] = 255;
        c.velocity = {128, 255};
        c.noteOffset = {128, 200};
        c.accentNote = 128;
        c.downNote = 300;
        c.upNote = 128;
        c.ccNumber[19] = 128;
        c.selectBase = 116;
        c.stepBase = 112;
        c.syncOffset = 5;
    });
    // Entries of drumNoteDefault are checked one by one, so only entries 0 and 6 fall back and the
    // others keep the stored values.
    const MidiConfig aboveRead = with(stored, [&](MidiConfig& c) {
        c.ccMap[2] = -1;
        c.keyMap[3] = {.module = -1, .patt = -1};
        c.keyMap[4] = {.module = -1, .patt = -1};
        c.channel = start.channel;
        c.controlChannel = start.controlChannel;
        c.phraseChannel = start.phraseChannel;
        c.drumNoteDefault[0] = start.drumNoteDefault[0];
        c.drumNoteDefault[6] = start.drumNoteDefault[6];
        c.velocity = start.velocity;
        c.noteOffset = start.noteOffset;
        c.accentNote = start.accentNote;
        c.downNote = start.downNote;
        c.upNote = start.upNote;
        c.ccNumber[19] = start.ccNumber[19];
        c.selectBase = start.selectBase;
        c.stepBase = start.stepBase;
        c.syncOffset = start.syncOffset;
    });

    // Values at the ends of their ranges stay; unchecked fields are taken as read.
    const MidiConfig ends = with(stored, [](MidiConfig& c) {
        c.ccMap[0] = -1;
        c.ccMap[127] = 19;
        c.keyMap[0] = {.module = -1, .patt = 0};
        c.keyMap[42] = {.module = 2, .patt = 7};
        c.channel = {0, 15, 15};
        c.controlChannel = 15;
        c.phraseChannel = 0;
        c.drumNoteDefault[0] = 0;
        c.drumNoteDefault[6] = 127;
        c.velocity = {0, 127};
        // kHighestBaseNote is the highest base note that is kept; the "high base notes" case shows
        // what happens above it.
        c.noteOffset = {0, kHighestBaseNote};
        c.accentNote = 0;
        c.downNote = 127;
        c.upNote = 127;
        c.ccNumber[0] = -1;
        c.ccNumber[19] = 127;
        // Together with the below and above cases, these values fix selectBase to 1..115, stepBase
        // to 0..111 and syncOffset to -4..4.
        c.selectBase = 1;
        c.stepBase = 111;
        c.syncOffset = -4;
        c.inDevice = -300;
        c.drumSounding[6] = 0x1234;
        c.statusBarOn = 1;
        c.syncDevice = 0x7fff;
    });

    struct Case {
        const char* name;
        // An empty string is different from none: an empty file still counts as found.
        std::optional<std::string> file;  // none: no "kelmora.cfg"
        MidiConfig expected;
    };
    // Without a file the status bar is turned on; an empty file keeps the start record and still
    // sends the full loadCalls sequence; bytes past the record are ignored.
    const Case cases[] = {
        {"missing", std::nullopt, with(start, [](MidiConfig& c) { c.statusBarOn = kTrue; })},
        {"empty", "", start},
        {"whole", recordText(stored), stored},
        {"longer", recordText(stored) + std::string(100, '\x7f'), stored},
        {"short", recordText(stored).substr(0, shortLength), shortRead},
        {"below range", recordText(below), belowRead},
        {"above range", recordText(above), aboveRead},
        {"range ends", recordText(ends), ends},
        // Base notes above the highest are held to it, as playback plays them.
        {"high base notes",
         recordText(with(stored,
                         [](MidiConfig& c) {
                             // Both values are above kHighestBaseNote here, so both are clamped to
                             // it rather than reset to the start value.
                             c.noteOffset = {92, 127};
                         })),
         with(stored,
              [](MidiConfig& c) {
                  c.noteOffset = {kHighestBaseNote, kHighestBaseNote};
              })},
    };

    // A fresh TestCore per case keeps files and the call log from leaking between cases.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test::TestCore t;
        // Loading starts from what the defaults left, so rejected or missing fields fall back to
        // these start values.
        t.session->midiConfig = start;
        t.session->knobLabel = kDefaultCaptions;
        if (test.file) writeFile(t.core.configFolder / kConfigFileName, *test.file);

        loadGlobalConfig(t.core);

        EXPECT_TRUE(sameRecord(t.session->midiConfig, test.expected));
        if (test.file) {
            // Devices are recorded as stored only when a file was read.
            EXPECT_EQ(t.session->storedMidiDevices, deviceNumbers(test.expected));
        }
        // Without the file the defaults already sent stay in force.
        const std::vector<Call> calls =
            test.file ? loadCalls(test.expected) : std::vector<Call>{{"showStatusBar", {1}}};
        EXPECT_EQ(t.log.calls(), calls);
        // The window's status bar follows the record's statusBarOn, whether set by the file or by
        // the missing-file path.
        EXPECT_EQ(t.mainWindow.statusBarShown, test.expected.statusBarOn != 0);
        // No labels file is written here, so the captions must survive every config outcome.
        EXPECT_EQ(t.session->knobLabel, kDefaultCaptions);
    }
}

// Twelve caption lines must replace only knobs 0..11, and this must hold whether or not the config
// record exists.
TEST(LoadGlobalConfig, TwelveCaptionLinesReplaceTheBassLineCaptionsOnly) {
    std::string labels;
    for (int k = 0; k < 12; ++k) labels += "\"L" + std::to_string(k) + "\"\r\n";

    for (bool withConfig : {true, false}) {
        SCOPED_TRACE(withConfig ? "with kelmora.cfg" : "without kelmora.cfg");
        test::TestCore t;
        t.session->midiConfig = startConfig();
        t.session->knobLabel = kDefaultCaptions;
        if (withConfig)
            writeFile(t.core.configFolder / kConfigFileName, recordText(storedConfig()));
        writeFile(t.core.configFolder / kLabelsFileName, labels);

        loadGlobalConfig(t.core);

        for (int k = 0; k < kKnobs; ++k) {
            EXPECT_EQ(t.session->knobLabel[k],
                      k < 12 ? "L" + std::to_string(k) : kDefaultCaptions[k])
                << "knob " << k;
        }
        // The last logged call shows that reading captions sends nothing of its own after the
        // configuration's calls.
        EXPECT_EQ(t.log.calls().back().name, withConfig ? "SetSyncOffset32" : "showStatusBar");
    }
}

// A FIFO with no writer would block a reader, a link to /dev/zero reads without end, and a folder
// cannot be read as a file. Each must be treated like an absent file.
TEST(LoadGlobalConfig, ASpecialFileInPlaceOfEitherFileCountsAsMissing) {
    using Place =
        std::function<void(const fs::path&, std::vector<std::unique_ptr<test::UnwrittenFifo>>&)>;
    struct Kind {
        const char* name;
        Place place;
    };
    const Kind kinds[] = {
        {"a FIFO", [](const fs::path& p,
                      auto& fifos) { fifos.push_back(std::make_unique<test::UnwrittenFifo>(p)); }},
        {"a link to a device",
         [](const fs::path& p, auto&) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const fs::path& p, auto&) { fs::create_directory(p); }},
    };
    const MidiConfig start = startConfig();
    for (const Kind& kind : kinds) {
        for (const bool configStored : {false, true}) {
            // With configStored false, both files are the special kind; with it true, only the
            // labels file is.
            SCOPED_TRACE(std::string(kind.name) + (configStored ? " as labels.cfg" : " as both"));
            test::TestCore t;
            t.session->midiConfig = start;
            t.session->knobLabel = kDefaultCaptions;
            // Holds the FIFOs until the end of the iteration, so readerWaited can be asked after
            // loading.
            std::vector<std::unique_ptr<test::UnwrittenFifo>> fifos;
            const fs::path config = t.core.configFolder / kConfigFileName;
            if (configStored) {
                writeFile(config, recordText(storedConfig()));
            } else {
                kind.place(config, fifos);
            }
            kind.place(t.core.configFolder / kLabelsFileName, fifos);

            loadGlobalConfig(t.core);

            const MidiConfig expected =
                configStored ? storedConfig()
                             : with(start, [](MidiConfig& c) { c.statusBarOn = kTrue; });
            EXPECT_TRUE(sameRecord(t.session->midiConfig, expected));
            const std::vector<Call> calls =
                configStored ? loadCalls(expected) : std::vector<Call>{{"showStatusBar", {1}}};
            EXPECT_EQ(t.log.calls(), calls);
            EXPECT_EQ(t.session->knobLabel, kDefaultCaptions);
            // Confirms the load never opened the FIFO to read, which would have waited for a
            // writer.
            for (const auto& fifo : fifos) EXPECT_FALSE(fifo->readerWaited());
        }
    }
}

TEST(ParseLabels, TakesOneCaptionPerFieldInFileOrder) {
    std::string manyFields;
    // Twenty-five fields on one line followed by a quoted "X" line; only the first kKnobs fields
    // are kept, so "X" never appears.
    for (int k = 0; k < 25; ++k) manyFields += std::to_string(k) + ",";
    std::vector<std::string> first20;
    for (int k = 0; k < kKnobs; ++k) first20.push_back(std::to_string(k));

    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> captions;
    };
    // Rules shown: quoted fields keep blanks and commas; unquoted fields are trimmed and split at
    // commas. Text after a closing quote up to the next comma or line end is dropped, and a
    // missing closing quote ends at the line end. Blank lines hold no field, and a leading UTF-8
    // byte-order mark is skipped.
    const Case cases[] = {
        {"written form", "\"Cutoff\"\r\n\"Res\"\r\n", {"Cutoff", "Res"}},
        {"LF, no final line end", "\"A\"\n\"B\"", {"A", "B"}},
        {"quoted keeps blanks and commas", "\" a, b \"\r\n", {" a, b "}},
        {"unquoted is trimmed, commas split",
         "  Cut off , Res\t\r\nEnv",
         {"Cut off", "Res", "Env"}},
        {"text after the closing quote", "\"A\" junk, \"B\"x\n", {"A", "B"}},
        {"no closing quote", "\"A\r\nB", {"A", "B"}},
        {"empty fields", "A,,\"\"\n", {"A", "", ""}},
        {"blank lines hold no field", "\r\n\r\n \t\nA\n\n", {"A"}},
        {"byte-order mark", "\xEF\xBB\xBF\"A\"\r\n", {"A"}},
        {"nothing", "", {}},
        {"more than twenty", manyFields + "\n\"X\"\n", first20},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(parseLabels(test.text), test.captions);
    }
}

// Saving turns double quotes into single quotes and drops line ends, so each caption stays one
// quoted line. Commas are kept inside the quotes.
TEST(ConfigFiles, CaptionWithQuoteOrLineEndIsSavedSafely) {
    test::TestCore saving;
    saving.session->knobLabel = kDefaultCaptions;
    saving.session->knobLabel[3] = "Say \"hi\"\r\nnow";
    saving.session->knobLabel[4] = "a, b";
    ASSERT_EQ(saveGlobalConfig(saving.core), std::nullopt);

    const std::string text = readFile(saving.core.configFolder / kLabelsFileName);
    // The leading "\r\n" is the end of caption 2's line, so this also checks that captions 3 and 4
    // follow it directly.
    EXPECT_NE(text.find("\r\n\"Say 'hi'now\"\r\n\"a, b\"\r\n"), std::string::npos);

    test::TestCore loading;
    fs::copy_file(saving.core.configFolder / kLabelsFileName,
                  loading.core.configFolder / kLabelsFileName);
    loadGlobalConfig(loading.core);
    std::array<std::string, kKnobs> expected = kDefaultCaptions;
    // The reloaded caption is the altered text, not the original, so this change does not
    // round-trip.
    expected[3] = "Say 'hi'now";
    expected[4] = "a, b";
    EXPECT_EQ(loading.session->knobLabel, expected);
}

// Longer existing files must be cut to the new content: the record exactly kMidiConfigBytes long,
// and the captions exactly twenty quoted CRLF lines.
TEST(SaveGlobalConfig, ReplacesLongerFilesWithTheRecordAndTwentyLines) {
    test::TestCore t;
    readInto(*t.session, storedConfig());
    t.session->knobLabel = kDefaultCaptions;
    writeFile(t.core.configFolder / kConfigFileName, std::string(1000, 'x'));
    writeFile(t.core.configFolder / kLabelsFileName, std::string(30, '\n'));

    ASSERT_EQ(saveGlobalConfig(t.core), std::nullopt);

    const std::string record = readFile(t.core.configFolder / kConfigFileName);
    EXPECT_EQ(record.size(), kMidiConfigBytes);
    EXPECT_EQ(record, recordText(storedConfig()));
    EXPECT_EQ(readFile(t.core.configFolder / kLabelsFileName),
              "\"Cutoff\"\r\n\"Res\"\r\n\"Env.Amt\"\r\n\"Decay\"\r\n\"Ctrl.1\"\r\n\"Accent\"\r\n"
              "\"Cutoff\"\r\n\"Res\"\r\n\"Env.Amt\"\r\n\"Decay\"\r\n\"Ctrl.1\"\r\n\"Accent\"\r\n"
              "\"BDrum\"\r\n\"Snare\"\r\n\"Clap\"\r\n\"ClHt1\"\r\n\"ClHt2\"\r\n\"OpHat\"\r\n"
              "\"Loop\"\r\n\"Accent\"\r\n");
}

TEST(SaveGlobalConfig, ReportsEachFileThatCouldNotBeWritten) {
    struct Case {
        const char* name;
        // Receives the test's temporary folder and returns the folder saving is pointed at.
        std::function<fs::path(const fs::path&)> folderIn;  // makes the folder to save into
        bool configFails;
        bool labelsFail;
    };
    const Case cases[] = {
        {"folder missing", [](const fs::path& p) { return p / "missing"; }, true, true},
        {"folder is a file",
         [](const fs::path& p) {
             writeFile(p / "file", "kept");
             return p / "file";
         },
         true, true},
        {"labels.cfg is a folder",
         [](const fs::path& p) {
             // A non-empty folder named kLabelsFileName cannot be replaced, yet the record beside
             // it is still written.
             fs::create_directories(p / kLabelsFileName / "inside");
             return p;
         },
         false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test::TestCore t;
        t.core.configFolder = test.folderIn(t.folder.path());

        const std::optional<std::string> error = saveGlobalConfig(t.core);

        ASSERT_TRUE(error.has_value());
        // The error message names each file that failed and no file that succeeded.
        EXPECT_EQ(error->find(kConfigFileName) != std::string::npos, test.configFails) << *error;
        EXPECT_EQ(error->find(kLabelsFileName) != std::string::npos, test.labelsFail) << *error;
        // When the folder is a plain file, no record can exist beneath it, so exists is false.
        EXPECT_EQ(fs::exists(t.core.configFolder / kConfigFileName), !test.configFails);
    }
}

// One link is relative and one absolute; captions.cfg does not exist beforehand, so saving creates
// it through the link.
TEST(SaveGlobalConfig, WritesThroughLinksAndLeavesThemInPlace) {
    test::TestCore t;
    const fs::path& folder = t.core.configFolder;
    fs::create_directory(folder / "settings");
    writeFile(folder / "settings" / "midi.cfg", "old");
    fs::create_symlink("settings/midi.cfg", folder / kConfigFileName);
    fs::create_symlink(folder / "settings" / "captions.cfg", folder / kLabelsFileName);
    readInto(*t.session, storedConfig());
    t.session->knobLabel = kDefaultCaptions;

    ASSERT_EQ(saveGlobalConfig(t.core), std::nullopt);

    EXPECT_TRUE(fs::is_symlink(folder / kConfigFileName));
    EXPECT_TRUE(fs::is_symlink(folder / kLabelsFileName));
    EXPECT_EQ(readFile(folder / "settings" / "midi.cfg"), recordText(storedConfig()));
    EXPECT_TRUE(readFile(folder / "settings" / "captions.cfg").starts_with("\"Cutoff\"\r\n"));
}

// Every field gets a distinct byte pattern, so a wrong offset or width shows up as a wrong value
// at some offset.
TEST(SaveGlobalConfig, WritesEachFieldAtItsOffset) {
    test::TestCore t;
    MidiConfig& c = t.session->midiConfig;
    c.drumNoteDefault = {0x81, 2, 3, 4, 5, 6, 0x87};
    c.selectBase = 0x0102;
    c.stepBase = 0x0304;
    c.accentNote = 0x0506;
    c.downNote = 0x0708;
    c.upNote = -0x0a0b;
    c.keyMap[0] = {.module = 0x0c0d, .patt = -2};
    c.keyMap[42] = {.module = 0x0e0f, .patt = 0x1011};
    c.ccMap[0] = 0x1213;
    c.ccMap[127] = -0x1415;
    c.controlChannel = 0x16;
    c.phraseChannel = 0x17;
    c.ccNumber[0] = 0x1819;
    c.ccNumber[19] = -0x1a1b;
    c.channel = {0x1c, 0x1d, 0x1e};
    c.velocity = {0x1f, 0x20};
    c.noteOffset = {0x21, 0x22};
    // The devices written are the stored ones, not the run's.
    t.session->storedMidiDevices = {.inDevice = 0x2324, .outDevice = -0x2526, .syncDevice = 0x2b2c};
    c.drumSounding[0] = 0x2728;
    c.drumSounding[6] = -1;
    c.statusBarOn = 0x292a;
    c.syncOffset = -0x2d2e;

    ASSERT_EQ(saveGlobalConfig(t.core), std::nullopt);
    const std::string b = readFile(t.core.configFolder / kConfigFileName);
    ASSERT_EQ(b.size(), kMidiConfigBytes);

    // Reads little-endian bytes. Two-byte fields are sign-extended: bytes FE FF give 0xFFFE, which
    // becomes -2. One-byte fields stay unsigned, so 0x81 reads as 129.
    auto at = [&](std::size_t offset, std::size_t width) {
        uint32_t bits = 0;
        for (std::size_t i = 0; i < width; ++i)
            bits |= uint32_t{uint8_t(b.at(offset + i))} << (8 * i);
        return width == 2 ? int32_t{static_cast<int16_t>(bits)} : static_cast<int32_t>(bits);
    };
    struct Field {
        const char* name;
        std::size_t offset;
        std::size_t width;
        int32_t value;
    };
    // The offsets give the layout: seven note bytes, five two-byte notes (7..16), 43 four-byte key
    // map entries (17..188), and 128 ccMap words (189..444). Then come two channel bytes, 20
    // ccNumber words (447..486), six channel, velocity and offset bytes (487..493), and devices
    // and flags from 494 on.
    const Field fields[] = {
        {"drumNoteDefault(0)", 0, 1, 0x81},
        {"drumNoteDefault(6)", 6, 1, 0x87},
        {"selectBase", 7, 2, 0x0102},
        {"stepBase", 9, 2, 0x0304},
        {"accentNote", 11, 2, 0x0506},
        {"downNote", 13, 2, 0x0708},
        {"upNote", 15, 2, -0x0a0b},
        {"keyMap(0).module", 17, 2, 0x0c0d},
        {"keyMap(0).patt", 19, 2, -2},
        {"keyMap(42).module", 17 + 4 * 42, 2, 0x0e0f},
        {"keyMap(42).patt", 19 + 4 * 42, 2, 0x1011},
        {"ccMap(0)", 189, 2, 0x1213},
        {"ccMap(127)", 189 + 2 * 127, 2, -0x1415},
        {"controlChannel", 445, 1, 0x16},
        {"phraseChannel", 446, 1, 0x17},
        {"ccNumber(0)", 447, 2, 0x1819},
        {"ccNumber(19)", 447 + 2 * 19, 2, -0x1a1b},
        {"channel(0)", 487, 1, 0x1c},
        {"channel(2)", 489, 1, 0x1e},
        {"velocity(0)", 490, 1, 0x1f},
        {"velocity(1)", 491, 1, 0x20},
        {"noteOffset(0)", 492, 1, 0x21},
        {"noteOffset(1)", 493, 1, 0x22},
        {"inDevice", 494, 2, 0x2324},
        {"outDevice", 496, 2, -0x2526},
        {"drumSounding(0)", 498, 2, 0x2728},
        {"drumSounding(6)", 498 + 2 * 6, 2, -1},
        {"statusBarOn", 512, 2, 0x292a},
        {"syncDevice", 514, 2, 0x2b2c},
        {"syncOffset", 516, 2, -0x2d2e},
    };
    for (const Field& f : fields) EXPECT_EQ(at(f.offset, f.width), f.value) << f.name;
}

// Unchecked fields get unusual values, so the test shows that they pass through load and save
// untouched: loading the saved file and saving again reproduces it byte for byte.
TEST(ConfigFiles, SavedRecordLoadsBackByteForByte) {
    test::TestCore saving;
    readInto(*saving.session, with(storedConfig(), [](MidiConfig& c) {
        c.drumSounding = {kTrue, 0x0102, -300, 0, kTrue, 7, -1};
        c.inDevice = 0x7ff0;
        c.outDevice = -2;
        c.syncDevice = -1;
        c.statusBarOn = kFalse;
    }));
    ASSERT_EQ(saveGlobalConfig(saving.core), std::nullopt);
    const std::string written = readFile(saving.core.configFolder / kConfigFileName);

    test::TestCore loading;
    loading.session->midiConfig = startConfig();
    fs::copy_file(saving.core.configFolder / kConfigFileName,
                  loading.core.configFolder / kConfigFileName);
    loadGlobalConfig(loading.core);
    EXPECT_TRUE(sameRecord(loading.session->midiConfig, saving.session->midiConfig));

    ASSERT_EQ(saveGlobalConfig(loading.core), std::nullopt);
    EXPECT_EQ(readFile(loading.core.configFolder / kConfigFileName), written);
}
}  // namespace
}  // namespace kelmora
