/*
 * Tests the MIDI output boxes. midiOutputBoxes shows a MidiConfig's knob controllers, drum notes,
 * module channels, base notes and velocities as text. storeMidiOutputBoxes parses, rounds and
 * limits each box, stores the values, sends every setting to the engine and writes the config
 * file. The engine calls are checked in their exact order through the test log, and the written
 * file must equal midiConfigBytes of the stored config. Values out of range are limited, halves
 * round to even, and a box holding no number keeps its value.
 */
#include "midisetup/midi_output_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "box_rules.h"
#include "core/config_files.h"
#include "core/defaults.h"
#include "core/record_bytes.h"
#include "started_core.h"

namespace kelmora {
namespace {

using test::Call;

using test::Started;

TEST(MidiOutputBoxes, OpenOnTheStoredValues) {
    Started s;
    const MidiOutputBoxes boxes = midiOutputBoxes(s.config());
    // Knobs 0 to 5 and 6 to 11 both default to controllers 12 to 17; the rest hold -1, shown as
    // "-1".
    const std::array<std::string, kKnobs> controllers = {"12", "13", "14", "15", "16", "17", "12",
                                                         "13", "14", "15", "16", "17", "-1", "-1",
                                                         "-1", "-1", "-1", "-1", "-1", "-1"};
    EXPECT_EQ(boxes.newMapping, controllers);
    EXPECT_EQ(boxes.noteNum,
              (std::array<std::string, kDrumVoices>{"36", "38", "39", "42", "44", "46", "48"}));
    // Channels open one-based with a leading space, so a stored 9 shows as " 10".
    EXPECT_EQ(boxes.chan, (std::array<std::string, kModules>{" 1", " 2", " 10"}));
    EXPECT_EQ(boxes.offset, (std::array<std::string, 2>{"36", "36"}));
    EXPECT_EQ(boxes.vel, (std::array<std::string, 2>{"100", "100"}));
}

TEST(MidiOutputOk, SendsEverySettingInOrderAndWritesTheFile) {
    Started s;
    MidiOutputBoxes boxes = midiOutputBoxes(s.config());
    boxes.newMapping[3] = "74";
    boxes.chan[2] = "11";
    boxes.offset[1] = "48";
    boxes.vel[0] = "90";

    storeMidiOutputBoxes(s.t.core, boxes);

    std::vector<Call> expected;
    for (int k = 0; k < kKnobs; ++k) {
        // Every knob's controller is sent in knob order, the unchanged ones included; only knob 3
        // carries the new 74.
        expected.push_back({"DefineController32", {k, k == 3 ? 74 : s.config().ccNumber[k]}});
    }
    // Next come channels for all three modules, the third through Set109Chan32 with 11 typed and
    // sent as 10, and then base notes and velocities for the first two modules only.
    expected.insert(expected.end(), {{"Set103Chan32", {0, 0}},
                                     {"Set103Chan32", {1, 1}},
                                     {"Set109Chan32", {2, 10}},
                                     {"Set103NoteOffset32", {0, 36}},
                                     {"Set103NoteOffset32", {1, 48}},
                                     {"Set103Vel32", {0, 90}},
                                     {"Set103Vel32", {1, 100}}});
    EXPECT_EQ(s.t.log.calls(), expected);
    // The file must hold exactly the bytes of the stored config.
    std::ifstream in(s.t.folder.path() / kConfigFileName, std::ios::binary);
    const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, midiConfigBytes(s.config()));
}

// One box typed, what it stores and what the box shows afterwards.
struct BoxCase {
    const char* name;
    // Returns a reference to the box under test, where the input test's BoxCase returns a pointer.
    std::function<std::string&(MidiOutputBoxes&)> box;
    const char* typed;
    std::function<int(const MidiConfig&)> stored;
    int expected;
    const char* shown;
};

TEST(MidiOutputOk, EachBoxIsLimitedToItsRangeAndRounded) {
    const auto cc0 = [](MidiOutputBoxes& b) -> std::string& { return b.newMapping[0]; };
    const auto note0 = [](MidiOutputBoxes& b) -> std::string& { return b.noteNum[0]; };
    const auto chan0 = [](MidiOutputBoxes& b) -> std::string& { return b.chan[0]; };
    const auto vel0 = [](MidiOutputBoxes& b) -> std::string& { return b.vel[0]; };
    const auto offset0 = [](MidiOutputBoxes& b) -> std::string& { return b.offset[0]; };
    const auto ccNumber = [](const MidiConfig& c) { return int{c.ccNumber[0]}; };
    const auto drumNote = [](const MidiConfig& c) { return int{c.drumNoteDefault[0]}; };
    const auto channel = [](const MidiConfig& c) { return int{c.channel[0]}; };
    const auto velocity = [](const MidiConfig& c) { return int{c.velocity[0]}; };
    const auto baseNote = [](const MidiConfig& c) { return int{c.noteOffset[0]}; };
    // Controllers run from -1 to 127 with halves rounding to even (12.5 to 12, 13.5 to 14).
    // Letters, an empty box, inf and nan keep controller 12 and refill the box as " 12". Drum
    // notes are limited to 0 to 127 but keep the typed text. Channels take 1 off before rounding,
    // so 1.5 stores 0 and 2.5 stores 2, and " 5th" reads only its leading 5. Base notes stop at
    // 91.
    const BoxCase cases[] = {
        {"controller above", cc0, "200", ccNumber, 127, "127"},
        {"controller below", cc0, "-5", ccNumber, -1, "-1"},
        {"controller half down", cc0, "12.5", ccNumber, 12, "12.5"},
        {"controller half up", cc0, "13.5", ccNumber, 14, "13.5"},
        {"controller exponent", cc0, "1e2", ccNumber, 100, "1e2"},
        {"controller letters", cc0, "abc", ccNumber, 12, " 12"},
        {"controller empty", cc0, "", ccNumber, 12, " 12"},
        {"controller beyond 16 bits", cc0, "1e10", ccNumber, 127, "127"},
        {"controller far below", cc0, "-99999", ccNumber, -1, "-1"},
        {"controller inf", cc0, "inf", ccNumber, 12, " 12"},
        {"controller nan", cc0, "nan", ccNumber, 12, " 12"},
        {"drum note above", note0, "300", drumNote, 127, "300"},
        {"drum note below", note0, "-5", drumNote, 0, "-5"},
        {"drum note half", note0, "60.5", drumNote, 60, "60.5"},
        {"drum note beyond 16 bits", note0, "99999", drumNote, 127, "99999"},
        {"channel zero", chan0, "0", channel, 0, "1"},
        {"channel above", chan0, "17", channel, 15, "16"},
        {"channel 2.5", chan0, "2.5", channel, 2, "2.5"},
        {"channel 1.5", chan0, "1.5", channel, 0, "1.5"},
        {"channel beyond 16 bits", chan0, "40000", channel, 15, "16"},
        {"channel far beyond", chan0, "1e400", channel, 15, "16"},
        {"channel leading number", chan0, " 5th", channel, 4, " 5th"},
        {"velocity above", vel0, "200", velocity, 127, "127"},
        {"velocity below", vel0, "-3", velocity, 0, "0"},
        {"velocity beyond 16 bits", vel0, "99999", velocity, 127, "127"},
        {"base note above", offset0, "100", baseNote, 91, "91"},
        {"base note beyond 16 bits", offset0, "1e5", baseNote, 91, "91"},
    };
    for (const BoxCase& c : cases) {
        Started s;
        MidiOutputBoxes boxes = midiOutputBoxes(s.config());
        c.box(boxes) = c.typed;
        storeMidiOutputBoxes(s.t.core, boxes);
        EXPECT_EQ(c.stored(s.config()), c.expected) << c.name;
        EXPECT_EQ(c.box(boxes), c.shown) << c.name;
    }
}

// Velocity and base-note boxes open without the leading space that controller and channel boxes
// get: 77 shows as "77", while controller 40 shows as " 40".
TEST(MidiOutputOk, ABoxHoldingNoNumberKeepsItsValue) {
    test::expectBoxRules<MidiOutputBoxes>(
        {
            {"controller", [](MidiOutputBoxes& b) { return &b.newMapping[7]; },
             [](MidiConfig& c) { c.ccNumber[7] = 40; },
             [](const MidiConfig& c) { return int{c.ccNumber[7]}; }, 40, " 40", 5, 127, "127"},
            {"velocity", [](MidiOutputBoxes& b) { return &b.vel[1]; },
             [](MidiConfig& c) { c.velocity[1] = 77; },
             [](const MidiConfig& c) { return int{c.velocity[1]}; }, 77, "77", 5, 127, "127"},
            {"base note", [](MidiOutputBoxes& b) { return &b.offset[1]; },
             [](MidiConfig& c) { c.noteOffset[1] = 48; },
             [](const MidiConfig& c) { return int{c.noteOffset[1]}; }, 48, "48", 5, 91, "91"},
            {"channel", [](MidiOutputBoxes& b) { return &b.chan[2]; },
             [](MidiConfig& c) { c.channel[2] = 6; },
             [](const MidiConfig& c) { return int{c.channel[2]}; }, 6, " 7", 4, 15, "16"},
            // Limited without showing the limit.
            {"drum note", [](MidiOutputBoxes& b) { return &b.noteNum[2]; },
             [](MidiConfig& c) { c.drumNoteDefault[2] = 50; },
             [](const MidiConfig& c) { return int{c.drumNoteDefault[2]}; }, 50, "50", 5, 127,
             "99999999999999999999"},
        },
        midiOutputBoxes,
        [](Core& core, MidiOutputBoxes& boxes) { storeMidiOutputBoxes(core, boxes); });
}

TEST(MidiOutputOk, DrumNotesChangeNoPattern) {
    Started s;
    // Keeps pattern 0's drum notes from before the store for comparison.
    const auto before = s.t.session->perfRecord.m109.pattern[0].drumNote;
    MidiOutputBoxes boxes = midiOutputBoxes(s.config());
    boxes.noteNum[0] = "40";
    storeMidiOutputBoxes(s.t.core, boxes);
    // The new default is stored, while pattern 0 of the performance record keeps its drum notes.
    EXPECT_EQ(s.config().drumNoteDefault[0], 40);
    EXPECT_EQ(s.t.session->perfRecord.m109.pattern[0].drumNote, before);
}

}  // namespace
}  // namespace kelmora
