#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_link.h"
#include "core/midi_ports.h"
#include "core/song_position.h"
#include "core/tick_processing.h"
#include "fake_panel_view.h"
#include "panel/performance_panel.h"
#include "test_core.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;
using Bytes = std::vector<uint8_t>;

// The panel whose LED bar redraw can run a test's action once, in the middle of a tick.
class TickHookPanel : public kelmora::PerformancePanel {
public:
    using PerformancePanel::PerformancePanel;
    void setLEDBarFrame(int m, int frame) override {
        PerformancePanel::setLEDBarFrame(m, frame);
        if (duringTick) std::exchange(duringTick, nullptr)();
    }
    std::function<void()> duringTick;
};

// The panel over a fresh session at 140 BPM, with MIDI in and out on loopback devices: the
// program's own notes go to "Out A", "In A" delivers into the input queue.
struct TransportTest : ::testing::Test {
    TransportTest() {
        panel.setCore(core, delayWatch);
        MidiConfig& c = s.midiConfig;
        c.channel = {2, 3, 9};
        c.drumNoteDefault = {35, 36, 38, 40, 42, 46, 49};
        s.perfRecord.tempo = 140;
        t.midiOut.selectSendDevice("Out A");
        t.midiIn.open("In A");
        t.midiIn.startDelivery();
    }

    // Messages waiting in the input queue; switching the message events discards them one by
    // one, letting events run once for each.
    void queueInput(int count) {
        for (int i = 0; i < count; ++i) t.midiSystem->inject(0, {0x90, 60, 100});
    }
    // What the program sent itself since the last call.
    std::vector<Bytes> sentNow() {
        std::vector<Bytes> all = t.midiSystem->sent(0);
        std::vector<Bytes> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    std::array<int, 3> frames(Control c) const {
        return {view.frame(c, 0), view.frame(c, 1), view.frame(c, 2)};
    }
    bool knobsEnabled() const {
        for (int k = 0; k < kKnobs; ++k) {
            if (!view.isEnabled(knobSprite, k)) return false;
        }
        return true;
    }
    // Playback under way in the given mode; calls and sent notes forgotten.
    void playing(bool songMode) {
        s.bSongMode = songMode;
        panel.playButton();
        ASSERT_TRUE(s.bPlaying);
        t.log.clear();
        sentNow();
    }
    int starts() const { return static_cast<int>(t.log.named("StartKelmoraTimer32").size()); }

    test::TestCore t;
    Session& s = *t.session;
    test::FakePanelView view;
    TickHookPanel panel{view, s, t.engine, t.pump};
    Core core{s,        t.engine,  panel,       t.mainWindow,   t.pump,
              t.midiIn, t.midiOut, t.midiSetup, t.folder.path()};
    test::ManualStopWatch delayWatch;

private:
    std::size_t seen_ = 0;
};

TEST_F(TransportTest, PatternModeStartSendsTheKnobsThenStartsTheClockAndTicksAtOnce) {
    PerfRecord& r = s.perfRecord;
    for (int k = 0; k < kKnobs; ++k) r.knobValue[k] = static_cast<int16_t>(100 + k);
    r.m103[0].currBank = 1;
    r.m103[0].currPatt = 2;
    r.m109.currPatt = 5;
    r.m103[0].lastPatch = 4;
    r.m103[1].lastPatch = 9;
    s.editSel = 1;
    s.moduleStep = {3, 5, 7};
    t.midiIn.setMessageEvents(true);
    queueInput(2);

    panel.playButton();

    std::vector<Call> expected;
    for (int k = 0; k < kKnobs; ++k) expected.push_back({"SetController32", {k, 100 + k}});
    // Input events go off, discarding what waits, before the clock starts.
    expected.push_back({"yieldAll"});
    expected.push_back({"yieldAll"});
    const int banks[] = {1, 0, 0};
    const int patts[] = {2, 0, 5};
    for (int m = 0; m < kModules; ++m) {
        expected.push_back({"SetCurrGroup32", {m, banks[m]}});
        expected.push_back({"SetCurrPatt32", {m, patts[m]}});
    }
    expected.push_back({"SetKelmoraTempo32", {140}});
    expected.push_back({"StartKelmoraTimer32", {17, 0}});  // 107 ms a step
    EXPECT_EQ(t.log.calls(), expected);

    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(s.drawBudget, 53);
    EXPECT_EQ(s.moduleStep, (std::array<int16_t, 3>{0, 0, 0}));
    EXPECT_EQ(frames(LEDBar), (std::array{0, 16, 0}));
    EXPECT_EQ(view.frame(startStopButton, 0), 1);
    EXPECT_EQ(r.m103[0].lastPatch, -1);
    EXPECT_EQ(r.m103[1].lastPatch, -1);
    EXPECT_FALSE(t.midiIn.messageEvents());
    EXPECT_EQ(t.midiIn.queueCount(), 0);
    EXPECT_TRUE(sentNow().empty());
}

TEST_F(TransportTest, SongModeStartsAtItsBarsFirstStepWithEachModuleWhereItsRunHasGot) {
    s.bSongMode = true;
    s.song.songTick = 37;
    s.perfRecord.m103[0].pattern[0].loopPoint = 11;  // 12 steps, running since bar 0
    s.perfRecord.m109.pattern[0].loopPoint = 4;      // 5 steps, running since bar 0
    s.song.songTable[1][2] = {3, 1, 0};              // 103B's pattern starts with bar 2
    s.editSel = 2;

    panel.playButton();

    const std::vector<Call> calls = t.log.calls();
    ASSERT_GE(calls.size(), 3u);
    const std::vector<Call> moduleTicks(calls.begin(), calls.begin() + 3);
    EXPECT_EQ(moduleTicks, (std::vector<Call>{{"SetModuleTick32", {0, 8}},
                                              {"SetModuleTick32", {1, 0}},
                                              {"SetModuleTick32", {2, 2}}}));
    EXPECT_EQ(t.log.named("PrepareController32").size(), std::size_t{kKnobs});
    EXPECT_TRUE(t.log.named("SetController32").empty());
    EXPECT_EQ(t.log.named("SetSongTick32"), (std::vector<Call>{{"SetSongTick32", {32}}}));
    EXPECT_EQ(frames(LEDBar), (std::array{8, 0, 16 + 2}));
    // The first tick keeps the position: the engine's first step message advances it.
    EXPECT_EQ(s.song.songTick, 32);
    EXPECT_FALSE(s.song.bSongStarted);
    EXPECT_EQ(starts(), 1);
}

// The engine plays a run's first tick as soon as it starts: the knob values the song gives the
// first step are handed over before the start, and nothing is prepared after it.
TEST_F(TransportTest, SongModeHandsTheFirstStepsKnobValuesOverBeforeTheClockStarts) {
    s.bSongMode = true;
    s.song.songTick = 37;
    s.automation.knobAutomation.fillLane(0, 90, 32);
    s.perfRecord.knobValue[0] = 10;

    panel.playButton();

    const std::vector<Call> calls = t.log.calls();
    const auto start = std::ranges::find(calls, std::string("StartKelmoraTimer32"), &Call::name);
    ASSERT_NE(start, calls.end());
    EXPECT_NE(std::find(calls.begin(), start, Call{"PrepareController32", {0, 90}}), start);
    EXPECT_EQ(
        std::ranges::count(start, calls.end(), std::string("PrepareController32"), &Call::name), 0);
    EXPECT_EQ(s.perfRecord.knobValue[0], 90);
}

TEST_F(TransportTest, PatternModeStopMakesTheQueuedPatternsCurrentAndSilencesTheirDrums) {
    PerfRecord& r = s.perfRecord;
    r.m103[0].lastNote = 40;
    r.m103[1].lastNote = 45;
    r.m103[1].nextBank = 2;
    r.m103[1].nextPatt = 6;
    r.m109.nextBank = 3;
    r.m109.nextPatt = 1;
    r.m109.pattern[patternIndex(3, 1)].drumNote = {50, 51, 52, 53, 54, 55, 56, 57};
    r.knobValue[4] = 127;
    s.editSel = 0;
    playing(false);
    s.moduleStep = {5, 6, 7};
    s.knobRedrawPending[4] = true;  // a redraw a tick had no time for
    queueInput(1);

    panel.playButton();

    EXPECT_FALSE(s.bPlaying);
    EXPECT_EQ(t.log.names(), (std::vector<std::string>{"StopKelmoraTimer32", "yieldAll"}));
    std::vector<Bytes> expected = {{0x92, 40, 0}, {0x93, 45, 0}};
    for (uint8_t note = 50; note <= 56; ++note) expected.push_back({0x99, note, 0});
    EXPECT_EQ(sentNow(), expected);
    EXPECT_EQ(r.m103[1].currBank, 2);
    EXPECT_EQ(r.m103[1].currPatt, 6);
    EXPECT_EQ(r.m109.currBank, 3);
    EXPECT_EQ(r.m109.currPatt, 1);
    EXPECT_EQ(view.frame(DigitPatt, 2), 22);
    EXPECT_EQ(view.frame(DigitPatt, 4), 25);
    EXPECT_EQ(frames(LEDBar), (std::array{16, 0, 0}));
    EXPECT_EQ(s.moduleStep, (std::array<int16_t, 3>{0, 0, 0}));
    EXPECT_EQ(view.frame(knobSprite, 4), 53);
    EXPECT_FALSE(s.knobRedrawPending[4]);
    EXPECT_TRUE(t.midiIn.messageEvents());
    EXPECT_EQ(t.midiIn.queueCount(), 0);
    EXPECT_EQ(view.frame(startStopButton, 0), 0);
}

TEST_F(TransportTest, SongModeStopShowsTheBarsStartWhileTheStepsReadZeroAndEndsRecording) {
    s.perfRecord.m103[0].pattern[0].loopPoint = 11;
    s.editSel = 2;
    playing(true);
    s.song.songTick = 45;
    s.song.bSongRec = true;

    panel.playButton();

    EXPECT_EQ(s.song.songTick, 32);
    EXPECT_EQ(frames(LEDBar), (std::array{8, 0, 16}));
    EXPECT_EQ(s.moduleStep, (std::array<int16_t, 3>{0, 0, 0}));
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_FALSE(knobsEnabled());
    // Nothing goes to the engine about the position.
    EXPECT_EQ(t.log.names(), (std::vector<std::string>{"StopKelmoraTimer32"}));
}

TEST_F(TransportTest, StopPlayLeavesEachStepRelativeToTheBarAndSwitchesInputEventsOn) {
    struct Case {
        int16_t step;
        int32_t songTick;
        int16_t left;
    };
    // A step behind the bar position counts on into the next bar: 16 is added.
    const Case cases[] = {{3, 5, 14}, {7, 5, 2}, {5, 21, 0}, {0, 15, 1}, {15, 0, 15}};
    for (const Case& c : cases) {
        playing(false);
        s.moduleStep = {c.step, c.step, c.step};
        s.song.songTick = c.songTick;
        panel.StopPlay();
        EXPECT_EQ(s.moduleStep[0], c.left) << c.step << " at " << c.songTick;
        EXPECT_EQ(s.moduleStep[2], c.left) << c.step << " at " << c.songTick;
    }
}

TEST_F(TransportTest, StopPlaySilencesTheDefaultDrumsAndLeavesThePatternsAlone) {
    PerfRecord& r = s.perfRecord;
    r.m103[0].lastNote = 40;
    r.m103[1].lastNote = 45;
    r.m103[0].nextPatt = 3;
    r.knobValue[2] = 127;
    playing(false);
    const int writes = view.writes;
    s.knobRedrawPending[2] = true;

    panel.StopPlay();

    EXPECT_FALSE(s.bPlaying);
    EXPECT_EQ(t.log.names(), (std::vector<std::string>{"StopKelmoraTimer32"}));
    std::vector<Bytes> expected = {{0x92, 40, 0}, {0x93, 45, 0}};
    for (uint8_t note : s.midiConfig.drumNoteDefault) expected.push_back({0x99, note, 0});
    EXPECT_EQ(sentNow(), expected);
    EXPECT_EQ(r.m103[0].currPatt, 0);
    EXPECT_TRUE(t.midiIn.messageEvents());
    // Only the pending knob and the button are drawn.
    EXPECT_EQ(view.frame(knobSprite, 2), 53);
    EXPECT_EQ(view.frame(startStopButton, 0), 0);
    EXPECT_EQ(view.writes, writes + 2);

    // Stopped, it does nothing at all.
    t.log.clear();
    panel.StopPlay();
    EXPECT_TRUE(t.log.calls().empty());
    EXPECT_TRUE(sentNow().empty());
    EXPECT_EQ(view.writes, writes + 2);
}

TEST_F(TransportTest, RecAndPlayShowRecordingAndPlaybackEndedHoweverTheyEnd) {
    struct Way {
        const char* what;
        bool stopsPlayback;
        std::function<void()> end;
    };
    const Way ways[] = {
        {"StopPlay, as the phrase memorizer, menu commands and dialogs call it", true,
         [this] { panel.StopPlay(); }},
        {"StopPlay asked for during a tick", true,
         [this] {
             panel.duringTick = [this] { panel.StopPlay(); };
             ProcessTick(core);
         }},
        {"the toggle's stop, as the window's exit calls it", true, [this] { panel.playButton(); }},
        {"Initialize Bar from Edit Mode's move", false, [this] { songFwd(core, 0, true, false); }},
        {"Initialize Song from Edit Mode's reset", false, [this] { songReset(core); }},
    };
    for (const Way& way : ways) {
        playing(true);
        EXPECT_EQ(view.frame(playSongButton, 0), 2) << way.what;
        panel.Click(RecButton, 0);
        ASSERT_TRUE(s.song.bSongRec);
        EXPECT_EQ(view.frame(RecButton, 0), 2) << way.what;
        EXPECT_TRUE(knobsEnabled()) << way.what;

        way.end();

        EXPECT_EQ(s.bPlaying, !way.stopsPlayback) << way.what;
        EXPECT_FALSE(s.song.bSongRec) << way.what;
        EXPECT_EQ(view.frame(RecButton, 0), 1) << way.what;
        EXPECT_EQ(view.frame(playSongButton, 0), way.stopsPlayback ? 1 : 2) << way.what;
        EXPECT_FALSE(view.isEnabled(knobSprite, 0)) << way.what;
        EXPECT_FALSE(view.isEnabled(knobSprite, kKnobs - 1)) << way.what;
        panel.StopPlay();
        EXPECT_EQ(view.frame(playSongButton, 0), 1) << way.what;
    }
}

TEST_F(TransportTest, StopPlayAskedForDuringATickStopsRightAfterIt) {
    playing(false);
    s.perfRecord.tempo = 120;
    s.perfRecord.tempoChanged = kTrue;
    panel.duringTick = [this] {
        panel.StopPlay();
        EXPECT_TRUE(s.bPlaying);
    };

    ProcessTick(core);

    EXPECT_FALSE(s.bPlaying);
    EXPECT_FALSE(s.bStopAfterTick);
    // The tick re-timed the clock to the new tempo; the stop came after it, for good.
    EXPECT_EQ(t.log.names(),
              (std::vector<std::string>{"SetKelmoraTempo32", "SetKelmoraTimerInterval32",
                                        "StopKelmoraTimer32"}));
    EXPECT_EQ(s.curInterval, 0);
}

TEST_F(TransportTest, AClickInsideTheTransportsYieldsNeitherStartsTwiceNorStartsInAStop) {
    struct Case {
        const char* what;
        bool playingBefore;
        std::function<void(PerformancePanel&)> operation;
    };
    const Case cases[] = {
        {"start", false, [](PerformancePanel& p) { p.playButton(); }},
        {"stop", true, [](PerformancePanel& p) { p.playButton(); }},
        {"StopPlay", true, [](PerformancePanel& p) { p.StopPlay(); }},
    };
    for (const Case& c : cases) {
        if (c.playingBefore) {
            playing(false);
        } else {
            t.log.clear();
        }
        queueInput(2);
        t.pump.onYield = [this] { panel.Click(startStopButton, 0); };
        c.operation(panel);
        t.pump.onYield = nullptr;
        EXPECT_EQ(s.bPlaying, !c.playingBefore) << c.what;
        EXPECT_EQ(starts(), c.playingBefore ? 0 : 1) << c.what;
        EXPECT_EQ(view.frame(startStopButton, 0), s.bPlaying ? 1 : 0) << c.what;
        if (s.bPlaying) panel.StopPlay();
    }
}

TEST_F(TransportTest, AWindowClosedWhileTheStartLetsEventsRunStartsNothing) {
    queueInput(1);
    t.pump.onYield = [this] { panel.shutDown(); };
    panel.playButton();
    EXPECT_FALSE(s.bPlaying);
    EXPECT_EQ(starts(), 0);
    EXPECT_EQ(view.frame(startStopButton, 0), 0);
}

TEST_F(TransportTest, DelayLetsEventsRunFor200MsUnlessNestedOrShuttingDown) {
    delayWatch.advancePerRead = 50;
    // Nested, it returns at once: the outer one takes its 200 ms, reading 0, 50, 100 and 150
    // before its yields.
    bool nested = false;
    t.pump.onYield = [&] {
        if (!std::exchange(nested, true)) panel.delay();
    };
    panel.delay();
    EXPECT_EQ(t.log.names(), (std::vector<std::string>(4, "yieldAll")));

    // The window closes during the first yield: the wait ends there.
    t.log.clear();
    delayWatch.advancePerRead = 1;
    t.pump.onYield = [this] { panel.shutDown(); };
    panel.delay();
    EXPECT_EQ(t.log.names(), (std::vector<std::string>{"yieldAll"}));
}

TEST_F(TransportTest, TheButtonTheAreaAroundItAndSpaceAllToggleAndStopSongsThroughStopPlay) {
    const std::vector<std::pair<const char*, std::function<void()>>> presses = {
        {"click", [this] { panel.Click(startStopButton, 0); }},
        {"double click", [this] { panel.DblClick(startStopButton, 0); }},
        {"area click", [this] { panel.Click(PlayHit, 0); }},
        {"area double click", [this] { panel.DblClick(PlayHit, 0); }},
        {"Space", [this] { panel.Form_KeyDown(32, 0); }},
    };
    for (const auto& [what, press] : presses) {
        for (bool songMode : {false, true}) {
            s.bSongMode = songMode;
            press();
            EXPECT_TRUE(s.bPlaying) << what << songMode;
            EXPECT_EQ(view.frame(startStopButton, 0), 1) << what << songMode;
            if (songMode) {
                EXPECT_EQ(view.frame(playSongButton, 0), 2) << what;
            }

            s.song.bSongRec = true;
            s.automation.bKnobHeld[3] = true;
            s.moduleStep = {5, 5, 5};
            s.song.songTick = 7;
            press();
            EXPECT_FALSE(s.bPlaying) << what << songMode;
            EXPECT_EQ(view.frame(startStopButton, 0), 0) << what << songMode;
            if (songMode) {
                // StopPlay, recording ended first, so the knobs stay enabled.
                EXPECT_FALSE(s.song.bSongRec) << what;
                EXPECT_FALSE(s.automation.bKnobHeld[3]) << what;
                EXPECT_TRUE(knobsEnabled()) << what;
                EXPECT_EQ(s.moduleStep, (std::array<int16_t, 3>{0, 0, 0})) << what;
                EXPECT_EQ(view.frame(stopButton, 0), 1) << what;
                EXPECT_EQ(view.frame(RecButton, 0), 1) << what;
                EXPECT_EQ(view.frame(playSongButton, 0), 1) << what;
            }
        }
    }
    // Space with a modifier does nothing.
    s.bSongMode = false;
    panel.Form_KeyDown(32, kShiftMask);
    EXPECT_FALSE(s.bPlaying);
}

// The MIDI system going away stops playback with one box, however many keys follow; the first
// Play after it opens the ports again as start-up does (probe included), the later ones do not.
TEST_F(TransportTest, ALostConnectionIsToldOnceAndTheNextPlayOpensThePortsAgain) {
    s.midiConfig.syncDevice = -1;
    loadMidiDeviceLists(core);
    ASSERT_TRUE(openMidiPorts(core));
    for (int loss = 1; loss <= 2; ++loss) {
        playing(false);
        midiConnectionLost(core);
        EXPECT_FALSE(s.bPlaying) << loss;
        for (const int key : {32, int{'Q'}, 32, 32, int{'1'}, 32, 32}) panel.Form_KeyDown(key, 0);
        EXPECT_TRUE(s.bPlaying) << loss;
        EXPECT_EQ(t.log.named("showMessageBox"),
                  (std::vector<Call>{{"showMessageBox",
                                      {},
                                      "Warning: MIDI has been disconnected.\n"
                                      "Press Play or select Midi Devices from Midi Setup to "
                                      "connect again."}}))
            << loss;
        EXPECT_EQ(t.log.named("OpenMidiPort32"),
                  (std::vector<Call>{{"OpenMidiPort32", {}, "Out A"}}))
            << loss;
        EXPECT_EQ(std::ranges::count(sentNow(), Bytes{0x9F, 0x01, 0x00}), 1) << loss;
        panel.playButton();
    }
}

// The probe lets events run while Play starts: a loss told there leaves nothing playing, and its
// box as the only word.
TEST_F(TransportTest, ALossWhilePlayStartsLeavesItStopped) {
    s.midiConfig.syncDevice = -1;
    loadMidiDeviceLists(core);
    t.engine.midiPortResult = 0;
    ASSERT_FALSE(openMidiPorts(core));
    t.engine.midiPortResult = 1;
    t.log.clear();
    t.pump.onYield = [&] {
        t.pump.onYield = nullptr;
        midiConnectionLost(core);
    };

    panel.Form_KeyDown(32, 0);

    EXPECT_FALSE(s.bPlaying);
    EXPECT_EQ(starts(), 0);
    EXPECT_EQ(t.log.named("showMessageBox").size(), 1u);
    EXPECT_TRUE(t.midiIn.messageEvents()) << "incoming MIDI is handled as it arrives";
    EXPECT_EQ(view.frame(startStopButton, 0), 0);
}

// Keys pressed while the window thread waited for JACK run once the loss it found is marked: a
// Play among them opens the chosen devices again and plays (nothing starts on the lost ones, and
// nothing opened is marked lost), a Space meant to stop playback stops it, and playback that
// nobody touched stops. One box tells of the loss either way.
TEST_F(TransportTest, KeysPressedBeforeALossWasFoundRunOnTheLossMarked) {
    struct Case {
        const char* name;
        bool playing;
        bool spacePressed;
        bool playingAfter;
        bool openedAgain;
    };
    const Case cases[] = {
        {"stopped, Play pressed", false, true, true, true},
        {"playing, Space pressed", true, true, false, false},
        {"playing, nothing pressed", true, false, false, false},
    };
    s.midiConfig.syncDevice = -1;
    loadMidiDeviceLists(core);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openMidiPorts(core));
        if (c.playing) {
            playing(false);
        } else {
            t.log.clear();
        }
        t.pump.onYield = [&] {
            t.pump.onYield = nullptr;
            if (c.spacePressed) panel.Form_KeyDown(32, 0);
        };
        midiConnectionLost(core);
        EXPECT_EQ(s.bPlaying, c.playingAfter);
        EXPECT_EQ(t.log.named("OpenMidiPort32").size(), c.openedAgain ? 1u : 0u);
        EXPECT_EQ(s.midiUnopened == 0, c.openedAgain) << "unopened: " << int{s.midiUnopened};
        EXPECT_EQ(t.log.named("showMessageBox").size(), 1u);
        if (s.bPlaying) panel.playButton();
    }
}

// A loss of the MIDI system found as the program ends stops nothing: told while File > Exit waits
// (pressed while the window thread waited for JACK, which then found the server gone), the key
// goes first; told while the end runs, it is not told at all. Either way the end runs through,
// playback stopped and every port closed, without a box and without opening anything again.
TEST_F(TransportTest, ALossFoundAsTheProgramEndsStopsNothing) {
    s.midiConfig.syncDevice = -1;
    loadMidiDeviceLists(core);
    ASSERT_TRUE(openMidiPorts(core));
    for (const bool exitFirst : {false, true}) {
        s.ending = false;
        playing(false);
        bool ended = false;
        // The window's end past its question.
        const auto exit = [&] {
            beginProgramEnd(core);
            if (exitFirst) midiConnectionLost(core);
            closeMidiPorts(core);
            ended = true;
        };
        if (exitFirst) {
            exit();
        } else {
            t.pump.onYield = [&] {
                t.pump.onYield = nullptr;
                exit();
            };
            midiConnectionLost(core);
        }
        EXPECT_TRUE(ended) << exitFirst;
        EXPECT_FALSE(s.bPlaying) << exitFirst;
        EXPECT_EQ(t.log.named("showMessageBox"), std::vector<Call>{}) << exitFirst;
        const std::vector<std::string> calls = t.log.names();
        EXPECT_EQ(calls.back(), "CloseSyncPort32") << exitFirst << ": ends with the ports closed";
        EXPECT_EQ(std::ranges::count(calls, "OpenMidiPort32"), 0) << exitFirst;
    }
}

TEST_F(TransportTest, TheStopButtonStopsSongsOnPressAndFromCodeWithItsPressedLook) {
    // In pattern mode a press does nothing.
    playing(false);
    panel.MouseDown(stopButton, 0, {});
    EXPECT_TRUE(s.bPlaying);
    panel.StopPlay();

    playing(true);
    s.song.bSongRec = true;
    panel.MouseDown(stopButton, 0, {kRightButton, 0, 0, 0});
    EXPECT_FALSE(s.bPlaying);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(view.frame(stopButton, 0), 2);
    EXPECT_EQ(view.frame(RecButton, 0), 1);
    EXPECT_EQ(view.frame(playSongButton, 0), 1);
    panel.MouseUp(stopButton, 0, {});
    EXPECT_EQ(view.frame(stopButton, 0), 1);

    playing(true);
    delayWatch.advancePerRead = 100;
    std::vector<int> looksDuringDelay;
    t.pump.onYield = [&] { looksDuringDelay.push_back(view.frame(stopButton, 0)); };
    panel.stopButton_Hit();
    EXPECT_EQ(looksDuringDelay, (std::vector<int>{2, 2}));
    EXPECT_FALSE(s.bPlaying);
    EXPECT_EQ(view.frame(stopButton, 0), 1);
    EXPECT_EQ(view.frame(playSongButton, 0), 1);
}

}  // namespace
}  // namespace kelmora
