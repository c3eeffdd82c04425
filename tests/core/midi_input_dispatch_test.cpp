/*
 * Checks how incoming MIDI becomes knob moves, module edits and phrase recalls on the two reading
 * paths: MIDIIn1_Message, which acts and redraws at once, and ClockedMIDIMessage, which leaves
 * redraws to the tick. Each test builds a TestCore, sets up channels and key bases with configure,
 * queues raw bytes with arrive, runs one path and compares the fake UI's call log and the session
 * fields against expected values. RemoteNoteEdit and RemoteNoteSnapShot are also called directly,
 * so key and phrase mapping are tested apart from reading the queue.
 */
#include "core/midi_input_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;
using Bytes = std::vector<uint8_t>;

// Module channels 0, 1 and 9, phrase channel 14, control channel 3 with controller 20 mapped to
// knob 4 (and controller 21 to a knob that does not exist); step keys from 36, select keys from
// 60. The input is open and delivering.
void configure(test::TestCore& t) {
    MidiConfig& c = t.session->midiConfig;
    c.channel = {0, 1, 9};
    c.phraseChannel = 14;
    c.controlChannel = 3;
    c.ccMap.fill(-1);
    c.ccMap[20] = 4;
    c.ccMap[21] = 25;
    c.stepBase = 36;
    c.selectBase = 60;
    // The input is opened before delivery starts, so the bytes that arrive later queue on this
    // open device.
    t.midiIn.open("In A");
    t.midiIn.startDelivery();
}

void arrive(test::TestCore& t, const std::vector<Bytes>& messages) {
    for (const Bytes& m : messages) t.midiSystem->inject(0, m);
}

// The slot of `note` recalls bank 2 pattern 5 on 103A and bank 1 pattern 7 on the 109; 103B is
// not stored.
void storePhrase(Session& s, int note = 50) {
    PhraseSlot& slot = s.perfRecord.phraseMem[static_cast<std::size_t>(note)];
    // The first triple holds banks and the second patterns, one per module in the order 103A,
    // 103B, 109; -1 leaves 103B out of the recall.
    slot = {{2, -1, 1}, {5, -1, 7}, kTrue};
}

// For each stored module, bank then pattern: module 0 gets bank 2 and pattern 5, module 2 gets
// bank 1 and pattern 7, and module 1 is skipped.
const std::vector<Call> kRecall = {
    {"bankClick", {0, 2}}, {"selPatt", {0, 5}}, {"bankClick", {2, 1}}, {"selPatt", {2, 7}}};

TEST(MidiInput, AMappedControllerMovesItsKnobOnBothPaths) {
    struct Case {
        const char* name;
        bool songMode, recording;
        Bytes message;
        bool moved, recorded;
    };
    // 0xB3 is a control change on channel 3, the control channel; 0xB4 is channel 4 and is
    // ignored. Data bytes above 127 (148, 200) are not valid MIDI and move nothing.
    const std::vector<Case> cases = {
        {"pattern mode", false, false, {0xB3, 20, 99}, true, false},
        {"song mode recording", true, true, {0xB3, 20, 99}, true, true},
        {"song mode not recording", true, false, {0xB3, 20, 99}, false, false},
        {"another channel", false, false, {0xB4, 20, 99}, false, false},
        {"an unmapped controller", false, false, {0xB3, 22, 99}, false, false},
        {"a map entry naming no knob", false, false, {0xB3, 21, 99}, false, false},
        {"a controller number above 127", false, false, {0xB3, 148, 99}, false, false},
        {"a value above 127", false, false, {0xB3, 20, 200}, false, false},
    };
    for (const Case& c : cases) {
        for (bool playingPath : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (playingPath ? " (playing)" : " (stopped)"));
            test::TestCore t;
            configure(t);
            Session& s = *t.session;
            s.bSongMode = c.songMode;
            s.song.bSongRec = c.recording;
            // Tick 700 is where a recorded move must land in the knob automation.
            s.song.songTick = 700;
            arrive(t, {c.message});

            // Each case runs once per path on a fresh core, so the paths can be compared.
            playingPath ? ClockedMIDIMessage(t.core) : MIDIIn1_Message(t.core);

            // Both paths drain the whole queue, including messages they ignore.
            EXPECT_EQ(t.midiIn.queueCount(), 0);
            EXPECT_EQ(s.perfRecord.knobValue[4], c.moved ? 99 : 0);
            EXPECT_EQ(s.automation.knobAutomation.at(700, 4), c.recorded ? 99 : 0);
            EXPECT_EQ(s.automation.bKnobHeld[4], c.recorded);
            if (playingPath) {
                // Left for the tick to send and draw.
                EXPECT_EQ(s.automation.bKnobDirty[4], c.moved);
                // The playing path makes no UI call; the dirty flag alone carries the move to the
                // tick.
                EXPECT_TRUE(t.log.calls().empty());
            } else {
                // Redrawn and sent at once.
                EXPECT_FALSE(s.automation.bKnobDirty[4]);
                const std::vector<Call> drawn = {{"refreshKnob", {4}}};
                EXPECT_EQ(t.log.calls(), c.moved ? drawn : std::vector<Call>{});
            }
        }
    }
}

// Two moves of one knob are folded: the knob ends at 11 and is redrawn once, not once per message.
TEST(MIDIIn1_Message, AKnobMovedTwiceIsDrawnOnceWithItsLastValue) {
    test::TestCore t;
    configure(t);
    Session& s = *t.session;
    arrive(t, {{0xB3, 20, 10}, {0xB3, 20, 11}});

    MIDIIn1_Message(t.core);
    EXPECT_EQ(s.perfRecord.knobValue[4], 11);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"refreshKnob", {4}}}));

    // An event with nothing waiting only redraws what is still marked.
    t.log.clear();
    // Knob 9 was not moved by any message, so its redraw shows that the stopped path also draws
    // knobs left marked by the tick.
    s.automation.bKnobDirty[9] = true;
    MIDIIn1_Message(t.core);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"refreshKnob", {9}}}));
    EXPECT_FALSE(s.automation.bKnobDirty[9]);
}

TEST(RemoteNoteEdit, EditsTheModuleOfTheChannelByKey) {
    struct Case {
        const char* name;
        std::array<uint8_t, kModules> channels;
        int16_t stepBase, selectBase;
        int channel, note, velocity;
        std::vector<Call> calls;
    };
    // With stepBase 36 and selectBase 60, notes 36..51 are steps 0..15, 60..72 are pitches 0..12,
    // 59 and 73 step the octave down and up, and 74 toggles accent. On the 109's channel 9, note
    // 40 is step 4 and note 67 is voice 7.
    const std::vector<Case> cases = {
        {"first step key", {0, 1, 9}, 36, 60, 0, 36, 100, {{"step103Click", {0, 0}}}},
        {"last step key", {0, 1, 9}, 36, 60, 0, 51, 100, {{"step103Click", {0, 15}}}},
        {"lowest pitch key", {0, 1, 9}, 36, 60, 1, 60, 100, {{"set103Note", {1, 0}}}},
        {"highest pitch key", {0, 1, 9}, 36, 60, 1, 72, 100, {{"set103Note", {1, 12}}}},
        {"octave down", {0, 1, 9}, 36, 60, 0, 59, 100, {{"downClick", {0}}}},
        {"octave up", {0, 1, 9}, 36, 60, 0, 73, 100, {{"upClick", {0}}}},
        {"accent", {0, 1, 9}, 36, 60, 0, 74, 100, {{"accentClick", {0}}}},
        {"above the keys", {0, 1, 9}, 36, 60, 0, 75, 100, {}},
        {"below the step keys", {0, 1, 9}, 36, 60, 0, 35, 100, {}},
        {"velocity 0", {0, 1, 9}, 36, 60, 0, 36, 0, {}},
        {"no module's channel", {0, 1, 9}, 36, 60, 5, 36, 100, {}},
        {"109 step key", {0, 1, 9}, 36, 60, 9, 40, 100, {{"step109click", {4}}}},
        {"109 accent lane", {0, 1, 9}, 36, 60, 9, 67, 100, {{"sel109Drum", {7}}}},
        {"above the 109's voices", {0, 1, 9}, 36, 60, 9, 68, 100, {}},
        {"109 sharing 103A's channel", {9, 1, 9}, 36, 60, 9, 60, 100, {{"sel109Drum", {0}}}},
        {"103A and 103B on one channel", {2, 2, 9}, 36, 60, 2, 37, 100, {{"step103Click", {0, 1}}}},
        {"overlap: a step key wins", {0, 1, 9}, 60, 60, 0, 74, 100, {{"step103Click", {0, 14}}}},
        {"overlap: octave down still reachable",
         {0, 1, 9},
         60,
         60,
         0,
         59,
         100,
         {{"downClick", {0}}}},
    };
    for (const Case& c : cases) {
        test::TestCore t;
        MidiConfig& config = t.session->midiConfig;
        config.channel = c.channels;
        config.stepBase = c.stepBase;
        config.selectBase = c.selectBase;

        remoteNoteEdit(t.core, c.channel, c.note, c.velocity);

        EXPECT_EQ(t.log.calls(), c.calls) << c.name;
    }
}

TEST(RemoteNoteSnapShot, RecallsAStoredPhraseOrShowsItWhileLearning) {
    struct Case {
        const char* name;
        bool learning, recording;
        int note, channel;
        std::vector<Call> calls;
    };
    // Learning mode only reports the note and channel, even for an empty slot, and recalls
    // nothing.
    const std::vector<Case> cases = {
        {"recall", false, false, 50, 14, kRecall},
        {"recall while recording", false, true, 50, 14, kRecall},
        {"learning", true, false, 50, 14, {{"setMidiMessage", {50, 14}}}},
        {"learning an empty slot", true, false, 51, 14, {{"setMidiMessage", {51, 14}}}},
        {"an empty slot", false, false, 51, 14, {}},
        {"another channel", false, false, 50, 0, {}},
        {"a note above 127", false, false, 200, 14, {}},
    };
    for (const Case& c : cases) {
        test::TestCore t;
        configure(t);
        Session& s = *t.session;
        storePhrase(s);
        s.perfRecord.learnMode = c.learning ? kTrue : kFalse;
        s.song.bSongRec = c.recording;

        remoteNoteSnapShot(t.core, c.note, c.channel);

        EXPECT_EQ(t.log.calls(), c.calls) << c.name;
        // Recorded bars are marked only when a recall happened during recording, and only for
        // modules 0 and 2, the ones the slot recalls.
        const bool marked = c.recording && !c.calls.empty();
        EXPECT_EQ(s.song.bBarChanged, (std::array<bool, kModules>{marked, false, marked}))
            << c.name;
    }
}

TEST(RemoteNoteSnapShot, ASlotWithoutAWholeBankAndPatternRecallsNothing) {
    test::TestCore t;
    configure(t);
    PhraseSlot& slot = t.session->perfRecord.phraseMem[50];
    // Empty first, then partial and inconsistent entries; the log is checked once, after both
    // calls, and must show no call from either.
    slot = {{-1, -1, -1}, {-1, -1, -1}, kTrue};
    remoteNoteSnapShot(t.core, 50, 14);
    slot = {{-1, 4, 0}, {3, 2, 8}, kTrue};  // damaged: no bank, bank 4, pattern 8
    remoteNoteSnapShot(t.core, 50, 14);
    EXPECT_TRUE(t.log.calls().empty());
}

TEST(MidiInput, APhraseNoteOnAModuleChannelEditsAndRecallsInTheOrderOfThePath) {
    const Call edit{"step103Click", {0, 0}};
    for (bool playingPath : {false, true}) {
        test::TestCore t;
        configure(t);
        storePhrase(*t.session, 36);
        // The phrase channel is set to 103A's channel, so a single note-on both edits step 0 and
        // recalls the phrase.
        t.session->midiConfig.phraseChannel = 0;
        // The note-on with velocity 0 makes no edit but still recalls, so each path recalls twice.
        arrive(t, {{0x90, 36, 100}, {0x90, 36, 0}});  // the second edits nothing but recalls

        playingPath ? ClockedMIDIMessage(t.core) : MIDIIn1_Message(t.core);

        std::vector<Call> expected = kRecall;
        // Stopped the edit comes before the first recall and playing after it, giving edit,
        // recall, recall or recall, edit, recall.
        expected.insert(playingPath ? expected.end() : expected.begin(), edit);
        expected.insert(expected.end(), kRecall.begin(), kRecall.end());
        EXPECT_EQ(t.log.calls(), expected) << (playingPath ? "playing" : "stopped");
    }
}

TEST(MidiInput, PlayingDropsWhatTheSongOrTheChannelsDoNotLet) {
    struct Case {
        const char* name;
        bool songMode, recording;
        Bytes message;
        std::vector<Call> stopped, playing;
    };
    // While playing, a phrase note on channel 14 (0x9E) is dropped but recalls when stopped; a
    // module note is dropped unless the song is being recorded. Note-offs, program changes and
    // note numbers above 127 do nothing on either path.
    const std::vector<Case> cases = {
        {"a phrase note off the module channels", false, false, {0x9E, 50, 100}, kRecall, {}},
        {"a note in an unrecorded song",
         true,
         false,
         {0x90, 36, 100},
         {{"step103Click", {0, 0}}},
         {}},
        {"a note in a recorded song",
         true,
         true,
         {0x90, 36, 100},
         {{"step103Click", {0, 0}}},
         {{"step103Click", {0, 0}}}},
        {"a note-off", false, false, {0x80, 36, 100}, {}, {}},
        {"a program change", false, false, {0xC0, 36, 0}, {}, {}},
        {"a note number above 127", false, false, {0x90, 164, 100}, {}, {}},
    };
    for (const Case& c : cases) {
        for (bool playingPath : {false, true}) {
            test::TestCore t;
            configure(t);
            Session& s = *t.session;
            storePhrase(s);
            s.bSongMode = c.songMode;
            s.song.bSongRec = c.recording;
            arrive(t, {c.message});

            playingPath ? ClockedMIDIMessage(t.core) : MIDIIn1_Message(t.core);

            EXPECT_EQ(t.log.calls(), playingPath ? c.playing : c.stopped)
                << c.name << (playingPath ? " (playing)" : " (stopped)");
            // Dropped messages still leave the queue, so nothing is left waiting for a later read.
            EXPECT_EQ(t.midiIn.queueCount(), 0) << c.name;
        }
    }
}

}  // namespace
}  // namespace kelmora
