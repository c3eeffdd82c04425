#include "midisetup/phrase_memorizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/defaults.h"
#include "core/midi_input_dispatch.h"
#include "core/midi_ports.h"
#include "started_core.h"

namespace kelmora {
namespace {

using test::Call;

// The memorizer as the program wires it: the input dispatch reaches it through the setup hooks.
class MemorizerHooks : public test::FakeMidiSetup {
public:
    using FakeMidiSetup::FakeMidiSetup;
    void setMidiMessage(int note, int channel) override {
        FakeMidiSetup::setMidiMessage(note, channel);
        if (memorizer != nullptr) memorizer->setMidiMessage(note, channel);
    }
    PhraseMemorizer* memorizer = nullptr;
};

// Stopped, ports open on the loopback devices, phrase channel 5 (0-based 4); the
// queued choices are 103A bank 1 pattern 4, 103B bank 2 pattern 0, 109 bank 3 pattern 7.
struct Memorizing {
    Memorizing() {
        loadPanel(core);
        t.session->midiConfig.phraseChannel = 4;
        test::openLoopbackPorts(core);
        hooks.memorizer = &memorizer;
        PerfRecord& r = t.session->perfRecord;
        r.m103[0].nextBank = 1;
        r.m103[0].nextPatt = 4;
        r.m103[1].nextBank = 2;
        r.m103[1].nextPatt = 0;
        r.m109.nextBank = 3;
        r.m109.nextPatt = 7;
        t.session->bDirty = false;
        t.log.clear();
    }
    // A note-on arriving at input "In A" and handled as while stopped.
    void play(int note, int channel = 4, int velocity = 100) {
        t.midiSystem->inject(0, {static_cast<uint8_t>(0x90 + channel), static_cast<uint8_t>(note),
                                 static_cast<uint8_t>(velocity)});
        MIDIIn1_Message(core);
    }
    const PhraseSlot& slot(int note) const { return t.session->perfRecord.phraseMem[note]; }
    // Opens the window and stores note 60 with 103A.
    void store60With103A() {
        memorizer.enterLearnMode();
        memorizer.Form_Load();
        play(60);
        memorizer.toggleBox(0);
        memorizer.StoreButton_Click();
    }

    test::TestCore t;
    MemorizerHooks hooks{t.log};
    Core core{*t.session, t.engine,  t.panel, t.mainWindow,   t.pump,
              t.midiIn,   t.midiOut, hooks,   t.folder.path()};
    PhraseMemorizer memorizer{core};
};

void expectShown(const PhraseMemorizerShown& w, const std::string& note,
                 const std::array<std::string, 3>& modules, std::array<bool, 3> checked,
                 std::array<bool, 3> enabled, bool store, bool edit) {
    EXPECT_EQ(w.noteText, note);
    EXPECT_EQ(w.moduleText, modules);
    EXPECT_EQ(w.checked, checked);
    EXPECT_EQ(w.boxEnabled, enabled);
    EXPECT_EQ(w.storeEnabled, store);
    EXPECT_EQ(w.editEnabled, edit);
}

TEST(PhraseMemorizer, OpensWithNoNoteAndStoreDoesNothing) {
    Memorizing m;
    m.memorizer.enterLearnMode();
    m.memorizer.Form_Load();
    expectShown(m.memorizer.shown(), "NONE", {"NONE", "NONE", "NONE"}, {}, {}, false, false);
    m.memorizer.StoreButton_Click();
    expectShown(m.memorizer.shown(), "NONE", {"NONE", "NONE", "NONE"}, {}, {}, false, false);
    EXPECT_FALSE(m.t.session->bDirty);
}

TEST(PhraseMemorizer, EnteringLearnModeStopsPlayback) {
    Memorizing m;
    m.t.session->bPlaying = true;
    m.memorizer.enterLearnMode();
    EXPECT_EQ(m.t.log.names(), std::vector<std::string>{"StopPlay"});
    EXPECT_NE(m.t.session->perfRecord.learnMode, kFalse);
}

TEST(PhraseMemorizer, TeachStoreAndRecallThroughMidiInput) {
    Memorizing m;
    m.memorizer.enterLearnMode();
    m.memorizer.Form_Load();

    m.play(60);
    expectShown(m.memorizer.shown(), " 60( 5)", {"NONE", "NONE", "NONE"}, {}, {true, true, true},
                true, false);
    m.memorizer.pattMap_Click(0, true);
    EXPECT_EQ(m.memorizer.shown().moduleText[0], " 2 -  5");
    m.memorizer.toggleBox(2);
    m.memorizer.StoreButton_Click();

    const PhraseSlot& slot = m.slot(60);
    EXPECT_EQ(slot.used, kTrue);
    EXPECT_EQ(slot.bank, (std::array<int16_t, 3>{1, -1, 3}));
    EXPECT_EQ(slot.patt, (std::array<int16_t, 3>{4, -1, 7}));
    EXPECT_TRUE(m.t.session->bDirty);
    expectShown(m.memorizer.shown(), " 60( 5)", {" 2 -  5", "NONE", " 4 -  8"}, {true, false, true},
                {}, false, true);

    m.memorizer.Form_Unload();
    EXPECT_EQ(m.t.session->perfRecord.learnMode, kFalse);
    m.t.log.clear();
    m.play(60);
    m.play(61);     // an empty slot recalls nothing
    m.play(60, 3);  // another channel neither
    EXPECT_EQ(m.t.log.calls(), (std::vector<Call>{{"bankClick", {0, 1}},
                                                  {"selPatt", {0, 4}},
                                                  {"bankClick", {2, 3}},
                                                  {"selPatt", {2, 7}}}));
}

TEST(PhraseMemorizer, NotesOnOtherChannelsAreIgnoredInLearnMode) {
    Memorizing m;
    m.memorizer.enterLearnMode();
    m.memorizer.Form_Load();
    m.memorizer.setMidiMessage(60, 3);
    EXPECT_EQ(m.memorizer.currNote(), -1);
}

TEST(PhraseMemorizer, ARepeatedNoteOnAnEmptySlotUnchecksTheBoxes) {
    Memorizing m;
    m.memorizer.enterLearnMode();
    m.memorizer.Form_Load();
    m.play(60);
    m.memorizer.pattMap_Click(1, true);
    m.play(60, 4, 0);  // velocity 0 counts too
    EXPECT_EQ(m.memorizer.shown().checked, (std::array<bool, 3>{}));
}

TEST(PhraseMemorizer, EditClosesTheInputAndStoreOrClosingReopensIt) {
    for (bool storeAfterEdit : {true, false}) {
        Memorizing m;
        m.store60With103A();

        m.memorizer.EditButton_Click();
        EXPECT_FALSE(m.t.midiIn.isOpen());
        expectShown(m.memorizer.shown(), "NONE", {"NONE", "NONE", "NONE"}, {true, false, false},
                    {true, true, true}, true, false);
        if (storeAfterEdit) {
            m.memorizer.toggleBox(0);  // all unchecked: the slot empties
            m.memorizer.StoreButton_Click();
            EXPECT_EQ(m.slot(60).used, kFalse);
            EXPECT_EQ(m.slot(60).patt, (std::array<int16_t, 3>{-1, -1, -1}));
        } else {
            m.memorizer.Form_Unload();
            EXPECT_EQ(m.slot(60).used, kTrue);  // unchanged
        }
        EXPECT_TRUE(m.t.midiIn.isOpen());
        // Messages arrive again once reopened.
        m.t.midiSystem->inject(0, {0x94, 61, 100});
        EXPECT_EQ(m.t.midiIn.queueCount(), 1);
    }
}

// The input gone while the window had it closed: reopening it by its name fails, the user is
// told once, and it joins the devices waiting to be opened, so that it is opened when it is back.
TEST(PhraseMemorizer, AnInputThatIsAwayAtReopeningIsToldOfOnceAndOpenedWhenBack) {
    Memorizing m;
    m.memorizer.EditButton_Click();
    m.t.midiSystem->renameInputDevice(0, "away");
    m.memorizer.Form_Unload();
    EXPECT_FALSE(m.t.midiIn.isOpen());
    EXPECT_EQ(m.t.log.named("showMessageBox").size(), 1u);
    EXPECT_EQ(m.t.session->midiUnopened, kInDeviceBit);
    m.memorizer.Form_Unload();
    EXPECT_EQ(m.t.log.named("showMessageBox").size(), 1u) << "told once";

    m.t.midiSystem->renameInputDevice(0, "In A");
    openAppearedMidiDevices(m.core);
    EXPECT_TRUE(m.t.midiIn.isOpen());
    EXPECT_EQ(m.t.session->midiUnopened, 0);
}

// An input away when the ports opened, which the window's reopening is the first to open: it
// lets the phrase notes and the control channel's controllers through, as every opening does.
TEST(PhraseMemorizer, AnInputItIsTheFirstToOpenPassesWhatTheProgramHandles) {
    Memorizing m;
    closeMidiPorts(m.core);
    m.t.midiSystem->renameInputDevice(0, "away");
    openMidiPorts(m.core);
    ASSERT_FALSE(m.t.midiIn.isOpen());
    m.t.midiSystem->renameInputDevice(0, "In A");
    m.memorizer.Form_Unload();
    ASSERT_TRUE(m.t.midiIn.isOpen());

    const auto control = static_cast<uint8_t>(0xB0 + m.t.session->midiConfig.controlChannel);
    m.t.midiSystem->inject(0, {0x94, 60, 100});
    m.t.midiSystem->inject(0, {control, 12, 64});
    m.t.midiSystem->inject(0, {0x84, 60, 0});  // a note-off: not handled, dropped
    ASSERT_EQ(m.t.midiIn.queueCount(), 2);
    EXPECT_EQ(m.t.midiIn.currentMessage(), (MidiShortMessage{0x94, 60, 100}));
}

TEST(PhraseMemorizer, RestoringWithoutAModuleTakesTheCurrentQueuedValues) {
    Memorizing m;
    m.store60With103A();
    m.t.session->perfRecord.m109.nextBank = 0;
    m.memorizer.toggleBox(0);  // a disabled box still toggles
    m.memorizer.toggleBox(2);
    m.memorizer.StoreButton_Click();
    EXPECT_EQ(m.slot(60).bank, (std::array<int16_t, 3>{-1, -1, 0}));
    EXPECT_EQ(m.slot(60).patt, (std::array<int16_t, 3>{-1, -1, 7}));
}

}  // namespace
}  // namespace kelmora
