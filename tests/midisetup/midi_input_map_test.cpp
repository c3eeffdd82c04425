/*
 * Tests the MIDI input boxes. midiInputBoxes turns a MidiConfig into text boxes.
 * storeMidiInputBoxes parses, rounds and limits those boxes, rebuilds the controller map, writes
 * the config and labels files, and returns Stored or DuplicateController. Each case starts from a
 * fresh Started core, whose defaults map knob k to controller 12 + k and show channels one-based.
 * A duplicate controller must leave the config, the files and the input filter as they were. A
 * stored change must move the input filter to the new channels, which the arrives helper checks
 * over loopback ports.
 */
#include "midisetup/midi_input_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "box_rules.h"
#include "core/config_files.h"
#include "core/defaults.h"
#include "core/midi_ports.h"
#include "started_core.h"

namespace kelmora {
namespace {

using test::Started;

TEST(MidiInputBoxes, OpenOnTheStoredValues) {
    Started s;
    s.config().ccMap[100] = 3;  // a second controller for knob 3: the higher one shows
    // Knob 4 is left with no controller, which its box shows as "0".
    s.config().ccMap[12 + 4] = -1;
    const MidiInputBoxes boxes = midiInputBoxes(s.config());
    for (int k = 0; k < kKnobs; ++k) {
        const std::string expected = k == 3 ? "100" : k == 4 ? "0" : std::to_string(12 + k);
        EXPECT_EQ(boxes.newMapping[k], expected) << k;
    }
    // Channels are stored zero-based and shown one-based with a leading space, so a stored 0 opens
    // as " 1".
    EXPECT_EQ(boxes.chan, " 1");
    EXPECT_EQ(boxes.pOff[0], " 60");
    EXPECT_EQ(boxes.pOff[1], " 36");
    EXPECT_EQ(boxes.pTriggChan, " 1");
}

TEST(MidiInputOk, RebuildsTheMapFromTheBoxesAndWritesTheFiles) {
    Started s;
    s.config().ccMap[100] = 3;
    MidiInputBoxes boxes = midiInputBoxes(s.config());
    boxes.newMapping[0] = "99999";  // beyond 16 bits too: the limit
    // -5 is limited up to controller 0.
    boxes.newMapping[1] = "-5";
    // An empty box keeps knob 2's controller 14 and is refilled with it.
    boxes.newMapping[2] = "";

    EXPECT_EQ(storeMidiInputBoxes(s.t.core, boxes), MidiInputResult::Stored);

    // The map is rebuilt from the boxes alone: controller 15, the lower of knob 3's two, is
    // dropped so only 100 maps to knob 3, and every controller no box names becomes -1.
    std::array<int16_t, kControllers> expected{};
    expected.fill(-1);
    for (int k = 4; k < kKnobs; ++k) expected[12 + k] = static_cast<int16_t>(k);
    expected[100] = 3;
    expected[127] = 0;
    expected[0] = 1;
    expected[14] = 2;
    EXPECT_EQ(s.config().ccMap, expected);
    // A limited value shows its limit, so 99999 becomes "127" and -5 becomes "0".
    EXPECT_EQ(boxes.newMapping[0], "127");
    EXPECT_EQ(boxes.newMapping[1], "0");
    EXPECT_EQ(boxes.newMapping[2], "14");
    EXPECT_TRUE(std::filesystem::exists(s.t.folder.path() / kConfigFileName));
    EXPECT_TRUE(std::filesystem::exists(s.t.folder.path() / kLabelsFileName));
}

TEST(MidiInputOk, DuplicatesAreFoundByValueAndStoreNothing) {
    // Each pair lands on the same controller once parsed, rounded and limited: 12.4 rounds to 12,
    // 07 reads as 7, 200 and 127 both give 127, -5 and 0 both give 0, and 1e1 reads as 10.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"12", "12"},   {"12", "12.0"}, {"7", "07"},   {"12", "12.4"},
        {"127", "200"}, {"0", "-5"},    {"1e1", "10"},
    };
    for (const auto& [first, second] : pairs) {
        Started s;
        s.config().controlChannel = 4;
        const MidiConfig before = s.config();
        MidiInputBoxes boxes = midiInputBoxes(s.config());
        boxes.newMapping[5] = first;
        boxes.newMapping[9] = second;
        // A valid channel change rides along to show that a duplicate stores none of the boxes.
        boxes.chan = "9";

        EXPECT_EQ(storeMidiInputBoxes(s.t.core, boxes), MidiInputResult::DuplicateController)
            << first << " " << second;

        EXPECT_EQ(s.config().ccMap, before.ccMap);
        EXPECT_EQ(s.config().controlChannel, 4);
        EXPECT_EQ(boxes.chan, "9");  // as typed
        // A rejected store writes no config file either.
        EXPECT_FALSE(std::filesystem::exists(s.t.folder.path() / kConfigFileName));
    }
}

// One box typed, what it stores and what the box shows afterwards.
struct BoxCase {
    const char* name;
    // Returns the box under test; stored reads the matching value back from the config.
    std::string* (*box)(MidiInputBoxes&);
    const char* typed;
    int (*stored)(const MidiConfig&);
    int expected;
    // The box text after the store: a limited value shows the limit, and a value in range stays as
    // typed.
    const char* shown;
};

TEST(MidiInputOk, ChannelsAndBasesAreLimitedAndRounded) {
    const auto chan = [](MidiInputBoxes& b) { return &b.chan; };
    const auto phrase = [](MidiInputBoxes& b) { return &b.pTriggChan; };
    const auto selectBox = [](MidiInputBoxes& b) { return &b.pOff[0]; };
    const auto stepBox = [](MidiInputBoxes& b) { return &b.pOff[1]; };
    const auto control = [](const MidiConfig& c) { return int{c.controlChannel}; };
    const auto phraseChannel = [](const MidiConfig& c) { return int{c.phraseChannel}; };
    const auto selectBase = [](const MidiConfig& c) { return int{c.selectBase}; };
    const auto stepBase = [](const MidiConfig& c) { return int{c.stepBase}; };
    // As the cases show, channel boxes take 1 off and then round half to even: 2.5 gives 1.5,
    // which rounds to 2, and 3.5 gives 2.5, which also rounds to 2. Channels run from 1 to 16
    // shown (0 to 15 stored), select base from 1 to 115 and step base from 0 to 111, and 64.5
    // rounds to 64.
    const BoxCase cases[] = {
        {"control 0", chan, "0", control, 0, "1"},
        {"control 17", chan, "17", control, 15, "16"},
        {"control 2.5", chan, "2.5", control, 2, "2.5"},
        {"control 3.5", chan, "3.5", control, 2, "3.5"},
        {"control beyond 16 bits", chan, "40000", control, 15, "16"},
        {"control far below", chan, "-1e10", control, 0, "1"},
        {"phrase 17", phrase, "17", phraseChannel, 15, "16"},
        {"phrase 0", phrase, "0", phraseChannel, 0, "1"},
        {"select base 0", selectBox, "0", selectBase, 1, "1"},
        {"select base 200", selectBox, "200", selectBase, 115, "115"},
        {"select base 64.5", selectBox, "64.5", selectBase, 64, "64.5"},
        {"step base -3", stepBox, "-3", stepBase, 0, "0"},
        {"step base 112", stepBox, "112", stepBase, 111, "111"},
        {"step base beyond 16 bits", stepBox, "99999", stepBase, 111, "111"},
    };
    for (const BoxCase& c : cases) {
        Started s;
        MidiInputBoxes boxes = midiInputBoxes(s.config());
        *c.box(boxes) = c.typed;
        // The result goes unchecked here; each case is judged only by the stored value and the box
        // text.
        storeMidiInputBoxes(s.t.core, boxes);
        EXPECT_EQ(c.stored(s.config()), c.expected) << c.name;
        EXPECT_EQ(*c.box(boxes), c.shown) << c.name;
    }
}

TEST(MidiInputOk, ABoxHoldingNoNumberKeepsItsValue) {
    // Each entry names a box, prepares the config, reads the value back, and gives the value and
    // text the box opens on. After that come figures for expectBoxRules, ending in the upper limit
    // and the text that limit shows. Every store must succeed.
    test::expectBoxRules<MidiInputBoxes>(
        {
            {"controller", [](MidiInputBoxes& b) { return &b.newMapping[3]; },
             [](MidiConfig& c) {
                 // Knob 3's controller moves from 15 to 40, so its box opens on "40".
                 c.ccMap[15] = -1;
                 c.ccMap[40] = 3;
             },
             [](const MidiConfig& c) {
                 // Finds the highest controller mapped to knob 3, since a later match overwrites
                 // an earlier one; the result is -1 if there is none.
                 int controller = -1;
                 for (int cc = 0; cc < kControllers; ++cc) {
                     if (c.ccMap[cc] == 3) controller = cc;
                 }
                 return controller;
             },
             40, "40", 5, 127, "127"},
            {"control channel", [](MidiInputBoxes& b) { return &b.chan; },
             [](MidiConfig& c) { c.controlChannel = 6; },
             [](const MidiConfig& c) { return int{c.controlChannel}; }, 6, " 7", 4, 15, "16"},
            {"phrase channel", [](MidiInputBoxes& b) { return &b.pTriggChan; },
             [](MidiConfig& c) { c.phraseChannel = 8; },
             [](const MidiConfig& c) { return int{c.phraseChannel}; }, 8, " 9", 4, 15, "16"},
            {"select base", [](MidiInputBoxes& b) { return &b.pOff[0]; },
             [](MidiConfig& c) { c.selectBase = 70; },
             [](const MidiConfig& c) { return int{c.selectBase}; }, 70, " 70", 5, 115, "115"},
            {"step base", [](MidiInputBoxes& b) { return &b.pOff[1]; },
             [](MidiConfig& c) { c.stepBase = 40; },
             [](const MidiConfig& c) { return int{c.stepBase}; }, 40, " 40", 5, 111, "111"},
        },
        midiInputBoxes, [](Core& core, MidiInputBoxes& boxes) {
            EXPECT_EQ(storeMidiInputBoxes(core, boxes), MidiInputResult::Stored);
        });
}

// Whether a message injected into input "In A" reaches the input queue.
bool arrives(test::TestCore& t, std::vector<uint8_t> bytes) {
    // Any growth of the queue past this count means the message got through the input filter; the
    // queue is drained afterwards so the next call starts empty.
    const int before = t.midiIn.queueCount();
    t.midiSystem->inject(0, bytes);
    const bool arrived = t.midiIn.queueCount() > before;
    while (t.midiIn.queueCount() > 0) t.midiIn.discardCurrentMessage();
    return arrived;
}

TEST(MidiInputOk, TheInputFilterFollowsTheNewChannels) {
    Started s;
    MidiConfig& c = s.config();
    c.phraseChannel = 5;
    c.controlChannel = 3;
    ASSERT_TRUE(test::openLoopbackPorts(s.t.core));
    // Status 0x95 is a note-on on zero-based channel 5 and 0xB3 a control change on channel 3, so
    // both pass before the change.
    ASSERT_TRUE(arrives(s.t, {0x95, 60, 100}));
    ASSERT_TRUE(arrives(s.t, {0xB3, 12, 64}));

    MidiInputBoxes boxes = midiInputBoxes(c);
    boxes.pTriggChan = "7";  // phrase channel 6
    boxes.chan = "2";        // control channel 1 (also module 103B's channel)
    ASSERT_EQ(storeMidiInputBoxes(s.t.core, boxes), MidiInputResult::Stored);

    // After the store the old channels are filtered out, while 0x96 and 0xB1 on the new channels
    // pass.
    EXPECT_FALSE(arrives(s.t, {0x95, 60, 100}));
    EXPECT_TRUE(arrives(s.t, {0x96, 60, 100}));
    EXPECT_FALSE(arrives(s.t, {0xB3, 12, 64}));
    EXPECT_TRUE(arrives(s.t, {0xB1, 12, 64}));
    // A module channel stays open.
    EXPECT_TRUE(arrives(s.t, {0x90, 60, 100}));
}

TEST(MidiInputOk, ADuplicateLeavesTheInputOnTheCurrentChannels) {
    Started s;
    MidiConfig& c = s.config();
    c.phraseChannel = 5;
    ASSERT_TRUE(test::openLoopbackPorts(s.t.core));
    MidiInputBoxes boxes = midiInputBoxes(c);
    // Knob 0 takes knob 1's controller, forcing DuplicateController even though the phrase channel
    // box changed too.
    boxes.newMapping[0] = boxes.newMapping[1];
    boxes.pTriggChan = "7";
    ASSERT_EQ(storeMidiInputBoxes(s.t.core, boxes), MidiInputResult::DuplicateController);
    // The filter still passes phrase channel 5 and the default control channel 0.
    EXPECT_TRUE(arrives(s.t, {0x95, 60, 100}));
    EXPECT_TRUE(arrives(s.t, {0xB0, 12, 64}));
}

}  // namespace
}  // namespace kelmora
