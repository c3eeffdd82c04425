/*
 * Tests the per-tick work of playback. Engine step messages through engineWindowProc, ProcessTick
 * and BeginTicking advance the song tick, queue each module's next-bar pattern in the engine and
 * on the panel, and carry recorded choices forward. They also poll MIDI controllers, re-time the
 * clock after a tempo change and spend a time budget on redraws. Each test builds a TestCore with
 * a varied song and an open MIDI input, then reads the fake engine, panel and MIDI call log. The
 * fake stopwatch's advancePerRead and elapsed decide how much drawing fits.
 */
#include "core/tick_processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/draw_budget.h"
#include "core/engine_link.h"
#include "core/pattern_file.h"
#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;

// Bar b of module m holds bank (b + m) % 4, pattern (3b + m) % 8.
SongCell cellOf(int m, int bar) {
    return {static_cast<uint8_t>((3 * bar + m) % 8), static_cast<uint8_t>((bar + m) % 4), 0};
}

// A varied song, 120 BPM, controller 20 on control channel 3 mapped to knob 4, and the MIDI
// input open and delivering.
void configure(test::TestCore& t) {
    Session& s = *t.session;
    for (int m = 0; m < kModules; ++m) {
        for (int bar = 0; bar < kBars; ++bar) s.song.songTable[m][bar] = cellOf(m, bar);
    }
    MidiConfig& c = s.midiConfig;
    c.controlChannel = 3;
    // -1 leaves every controller but 20 unmapped.
    c.ccMap.fill(-1);
    c.ccMap[20] = 4;
    c.channel = {0, 1, 9};
    c.phraseChannel = 14;
    s.perfRecord.tempo = 120;
    // Half a step at 120 BPM, the same share of the step that a tempo change sets.
    s.drawBudget = stepInterval(120) / 2;
    t.midiIn.open("In A");
    t.midiIn.startDelivery();
}

// Playback under way: the clock runs and the first tick has passed; calls forgotten.
void playing(test::TestCore& t, bool songMode) {
    configure(t);
    Session& s = *t.session;
    s.bSongMode = songMode;
    setPlayTimer(t.core, stepInterval(120));
    s.bPlaying = true;
    s.song.bSongStarted = false;
    t.log.clear();
}

// steps packs each module's step into 4 bits, module 0 lowest.
EngineMessage stepMessage(const Session& s, int32_t songTick, int32_t steps = 0) {
    return {WM_ENGINE_STEP, songTick, steps, s.liveRun};
}

// Keeps only the calls that queue a next bar, in the order they were logged.
std::vector<Call> barQueueing(const test::CallLog& log) {
    std::vector<Call> calls;
    std::ranges::copy_if(log.calls(), std::back_inserter(calls), [](const Call& c) {
        return c.name == "SetNextBarPatt32" || c.name == "SetNextBarGroup32" ||
               c.name == "setNextBankPatt";
    });
    return calls;
}

// What queueing bar `bar` for every module looks like.
std::vector<Call> queueing(const std::vector<SongCell>& cells) {
    std::vector<Call> calls;
    for (int m = 0; m < kModules; ++m) {
        const SongCell& c = cells[static_cast<std::size_t>(m)];
        calls.push_back({"SetNextBarPatt32", {m, c.patt}});
        calls.push_back({"SetNextBarGroup32", {m, c.bank}});
        calls.push_back({"setNextBankPatt", {m, c.bank, c.patt}});
    }
    return calls;
}

std::vector<SongCell> barCells(int bar) {
    return {cellOf(0, bar), cellOf(1, bar), cellOf(2, bar)};
}

TEST(ProcessTick, FirstTickOfASongPlaybackQueuesTheNextBarAndKeepsThePosition) {
    test::TestCore t;
    configure(t);
    Session& s = *t.session;
    s.bSongMode = true;
    s.song.songTick = 37;
    setPlayTimer(t.core, stepInterval(120));  // back to step 32, the start of bar 2
    s.bPlaying = true;
    t.log.clear();

    // Starting to tick queues bar 3, the bar after the current one, but moves neither the tick nor
    // the started flag; the engine's first step then advances the tick by one.
    BeginTicking(t.core);
    EXPECT_EQ(barQueueing(t.log), queueing(barCells(3)));
    EXPECT_EQ(s.song.songTick, 32);
    EXPECT_FALSE(s.song.bSongStarted);

    // The engine's first step message.
    engineWindowProc(t.core, stepMessage(s, 32));
    EXPECT_EQ(s.song.songTick, 33);
}

TEST(ProcessTick, SongModeAdvancesWrapsAndShowsTheComingBar) {
    struct Case {
        int32_t reported, after;
        std::optional<int> shownBar;  // 0-based; the readout shows it + 1
    };
    const Case cases[] = {
        {14, 15, 1},  // "2"
        {15, 16, std::nullopt},
        {31, 32, std::nullopt},
        {15998, 15999, 0},  // the song goes on from its start
        {15999, 0, std::nullopt},
    };
    // A reported step becomes the song tick plus one, wrapping 15999 to 0. The bar readout changes
    // only when the new tick is a bar's last step, and then shows the coming bar, so 15 shows bar
    // 1.
    for (const Case& c : cases) {
        test::TestCore t;
        playing(t, true);
        Session& s = *t.session;

        engineWindowProc(t.core, stepMessage(s, c.reported));

        EXPECT_EQ(s.song.songTick, c.after) << c.reported;
        const std::vector<Call> shown = t.log.named("DisplaySongTime");
        if (c.shownBar) {
            EXPECT_EQ(shown, (std::vector<Call>{{"DisplaySongTime", {*c.shownBar}}})) << c.reported;
        } else {
            EXPECT_TRUE(shown.empty()) << c.reported;
        }
    }
}

TEST(ProcessTick, PatternModeOnlyMovesTheLampsWithTheEditedModuleMarked) {
    test::TestCore t;
    playing(t, false);
    Session& s = *t.session;
    s.editSel = 1;
    s.perfRecord.knobValue[2] = 55;  // the song's automation holds 0 here

    // 4 | 9 << 4 | 15 << 8 gives steps 4, 9 and 15. Module 1 is edited, so its lamp frame is 9 +
    // 16 = 25. In pattern mode neither the tick nor the knobs follow the song.
    engineWindowProc(t.core, stepMessage(s, 16, 4 | 9 << 4 | 15 << 8));

    EXPECT_EQ(s.song.songTick, 16);
    EXPECT_EQ(s.perfRecord.knobValue[2], 55);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"setLEDBarFrame", {0, 4}},
                                                {"setLEDBarFrame", {1, 25}},
                                                {"setLEDBarFrame", {2, 15}}}));
}

TEST(ProcessTick, RecordingCarriesAChosenPatternIntoBarAfterBar) {
    test::TestCore t;
    playing(t, true);
    Session& s = *t.session;
    s.song.bSongRec = true;
    s.song.bBarChanged[1] = true;
    const SongCell chosen{6, 3, 0};
    s.song.songTable[1][2] = chosen;

    // Step 32 opens bar 2, so the tick writes module 1's chosen cell into bar 3 and queues it in
    // place of bar 3's stored cell.
    engineWindowProc(t.core, stepMessage(s, 32));
    std::vector<SongCell> next = barCells(3);
    next[1] = chosen;
    EXPECT_EQ(barQueueing(t.log), queueing(next));

    for (int i = 0; i < 16; ++i) ProcessTick(t.core);  // on to step 49, through bar 3's start
    EXPECT_EQ(s.song.songTick, 49);
    // Bar 3's start at step 48 carries the cell on into bar 4, while bar 5 and the other modules
    // stay as stored.
    EXPECT_EQ(s.song.songTable[1][3], chosen);
    EXPECT_EQ(s.song.songTable[1][4], chosen);
    EXPECT_EQ(s.song.songTable[1][5], cellOf(1, 5));
    EXPECT_EQ(s.song.songTable[0][4], cellOf(0, 4));
    EXPECT_EQ(s.song.songTable[2][4], cellOf(2, 4));
}

TEST(ProcessTick, WithoutRecordingPlayingAndAChoiceTheStoredNextBarIsQueued) {
    struct Case {
        bool recording, playing, chosen;
    };
    for (const Case& c :
         {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        test::TestCore t;
        playing(t, true);
        Session& s = *t.session;
        s.song.bSongRec = c.recording;
        s.bPlaying = c.playing;
        s.song.bBarChanged[1] = c.chosen;
        s.song.songTick = 32;

        // Step 32 opens bar 2; without any one of recording, playing or a choice, bar 3 is neither
        // rewritten nor queued from module 1's bar 2.
        ProcessTick(t.core);

        EXPECT_EQ(barQueueing(t.log), queueing(barCells(3)));
        EXPECT_EQ(s.song.songTable[1][3], cellOf(1, 3));
    }
}

TEST(ProcessTick, PollsMidiOnceAndDropsControllersOnlyWhileASongPlaysUnrecorded) {
    struct Case {
        const char* name;
        bool songMode, recording;
        bool taken;  // controllers on the control channel reach the knob and pass afterwards
    };
    const Case cases[] = {
        {"pattern mode", false, false, true},
        {"song mode recording", true, true, true},
        {"song mode not recording", true, false, false},
    };
    for (const Case& c : cases) {
        test::TestCore t;
        playing(t, c.songMode);
        Session& s = *t.session;
        s.song.bSongRec = c.recording;
        s.song.songTick = 100;
        t.midiSystem->inject(0, {0xB3, 20, 64});  // waiting since the last step

        // One tick drains the input queue; only when controllers are taken does the mapping to
        // knob 4 set the value and send it.
        ProcessTick(t.core);

        EXPECT_EQ(t.midiIn.queueCount(), 0) << c.name;
        EXPECT_EQ(s.perfRecord.knobValue[4], c.taken ? 64 : 0) << c.name;
        const std::vector<Call> sent = {{"PrepareController32", {4, 64}}};
        EXPECT_EQ(t.log.named("PrepareController32"), c.taken ? sent : std::vector<Call>{})
            << c.name;
        // A controller arriving after the tick is queued only when the tick left controllers
        // passing; during unrecorded song playback the input drops it.
        t.midiSystem->inject(0, {0xB3, 20, 65});
        EXPECT_EQ(t.midiIn.queueCount(), c.taken ? 1 : 0) << c.name;
    }
}

TEST(ProcessTick, ControllersDroppedBySongPlaybackPassAgainAfterATickInPatternMode) {
    test::TestCore t;
    playing(t, true);
    Session& s = *t.session;
    ProcessTick(t.core);
    t.midiSystem->inject(0, {0xB3, 20, 64});
    // An unrecorded song-mode tick leaves controllers dropped at the input until a later tick runs
    // in pattern mode.
    EXPECT_EQ(t.midiIn.queueCount(), 0);

    s.bSongMode = false;
    ProcessTick(t.core);
    t.midiSystem->inject(0, {0xB3, 20, 64});
    EXPECT_EQ(t.midiIn.queueCount(), 1);
}

TEST(ProcessTick, ATempoChangeRetimesTheClockThenTheBudgetFollows) {
    struct Case {
        int16_t tempo;
        int32_t interval, period, budget;
    };
    const Case cases[] = {
        {140, 107, 17, 53},
        {40, 375, 62, 187},
        {0, 15000, 2500, 7500},  // counted as 1, never divided by
        {-3, 15000, 2500, 7500},
    };
    // The cases fit integer division with interval = 15000 / tempo, a tempo below 1 counted as 1,
    // timer period = interval / 6 and budget = interval / 2, so 140 gives 107, 17 and 53.
    for (const Case& c : cases) {
        test::TestCore t;
        playing(t, false);
        Session& s = *t.session;
        s.perfRecord.tempo = c.tempo;
        s.perfRecord.tempoChanged = kTrue;

        ProcessTick(t.core);

        EXPECT_EQ(t.log.named("SetKelmoraTimerInterval32"),
                  (std::vector<Call>{{"SetKelmoraTimerInterval32", {c.period, 0}}}))
            << c.tempo;
        EXPECT_TRUE(t.log.named("StartKelmoraTimer32").empty()) << "only re-timed";
        EXPECT_EQ(s.curInterval, c.interval) << c.tempo;
        EXPECT_EQ(s.drawBudget, c.budget) << c.tempo;
        EXPECT_EQ(s.perfRecord.tempoChanged, kFalse) << c.tempo;

        // The next tick draws by the new budget.
        t.log.clear();
        // Each watch read now advances by the whole budget, so the first lamp is drawn at 0 and
        // the second read already reaches the budget, leaving one lamp.
        t.pump.watch.advancePerRead = c.budget;
        ProcessTick(t.core);
        EXPECT_EQ(t.log.named("setLEDBarFrame").size(), 1u) << c.tempo;
        EXPECT_TRUE(t.log.named("SetKelmoraTimerInterval32").empty()) << c.tempo;
    }
}

TEST(DrawBudget, LampAndKnobRedrawsGiveWaySendingDoesNotAndSkippedKnobsAreDrawnLater) {
    test::TestCore t;
    playing(t, false);
    Session& s = *t.session;
    s.drawBudget = 10;
    s.perfRecord.knobValue[3] = 30;
    s.perfRecord.knobValue[7] = 70;
    s.automation.bKnobDirty[3] = true;
    s.automation.bKnobDirty[7] = true;
    t.pump.watch.advancePerRead = 4;  // the tick reads 0, 4, 8, 12, ...

    // Reads 0, 4 and 8 fall under the budget of 10, so all three lamps draw. The dirty knobs are
    // sent regardless, but their redraws, reached at 12, are left pending.
    ProcessTick(t.core);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"setLEDBarFrame", {0, 16}},
                                                {"setLEDBarFrame", {1, 0}},
                                                {"setLEDBarFrame", {2, 0}},
                                                {"PrepareController32", {3, 30}},
                                                {"PrepareController32", {7, 70}}}));
    EXPECT_FALSE(s.automation.bKnobDirty[3]);

    // The next tick has time: the skipped knobs are drawn, not sent again.
    t.log.clear();
    t.pump.watch.advancePerRead = 0;
    ProcessTick(t.core);
    EXPECT_EQ(t.log.named("refreshKnobGfx"),
              (std::vector<Call>{{"refreshKnobGfx", {3}}, {"refreshKnobGfx", {7}}}));
    EXPECT_TRUE(t.log.named("PrepareController32").empty());

    // A redraw skipped on the last tick is done at the stop.
    s.automation.bKnobDirty[7] = true;
    t.pump.watch.advancePerRead = 4;
    ProcessTick(t.core);
    t.log.clear();
    // An elapsed time far past the budget still lets redrawPendingKnobs draw, and a second call
    // finds nothing pending.
    t.pump.watch.elapsed = 1000;
    redrawPendingKnobs(t.core);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"refreshKnobGfx", {7}}}));
    t.log.clear();
    redrawPendingKnobs(t.core);
    EXPECT_TRUE(t.log.calls().empty());
}

TEST(DrawBudget, AnAutomationRedrawSkippedInATickIsDoneByTheNextOne) {
    test::TestCore t;
    playing(t, true);
    Session& s = *t.session;
    s.automation.knobAutomation.fillLane(5, 90, 101);
    s.song.songTick = 100;
    s.drawBudget = 0;  // a tick with no time to draw

    // A budget of 0 skips every redraw, yet the lane's change to 90 is still sent.
    ProcessTick(t.core);
    EXPECT_EQ(t.log.named("PrepareController32"),
              (std::vector<Call>{{"PrepareController32", {5, 90}}}));
    EXPECT_TRUE(t.log.named("refreshKnobGfx").empty());

    t.log.clear();
    s.drawBudget = 10;
    // With time again the pending redraw is done, and the unchanged value is not sent twice.
    ProcessTick(t.core);
    EXPECT_EQ(t.log.named("refreshKnobGfx"), (std::vector<Call>{{"refreshKnobGfx", {5}}}));
    EXPECT_TRUE(t.log.named("PrepareController32").empty());
}

// Notes whether a tick was in progress when the step lamps were drawn.
class TickWatchingPanel : public test::FakePanel {
public:
    TickWatchingPanel(test::CallLog& log, const Session& s) : FakePanel(log), s_(s) {}
    void setLEDBarFrame(int m, int frame) override {
        inTick.push_back(s_.bClockUsed);
        FakePanel::setLEDBarFrame(m, frame);
    }
    // One entry per lamp draw, holding whether bClockUsed was set at that moment.
    std::vector<bool> inTick;

private:
    const Session& s_;
};

TEST(ProcessTick, MarksTheClockUsedWhileItRuns) {
    test::TestCore t;
    playing(t, false);
    TickWatchingPanel panel(t.log, *t.session);
    // Built around this panel, with every other part taken from the TestCore.
    Core core{*t.session, t.engine,  panel,       t.mainWindow,   t.pump,
              t.midiIn,   t.midiOut, t.midiSetup, t.folder.path()};

    ProcessTick(core);

    EXPECT_EQ(panel.inTick, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(t.session->bClockUsed);
}

TEST(ProcessTick, AStepMessageAtAYieldOfTheFileReaderIsProcessedThere) {
    test::TestCore t;
    playing(t, false);
    Session& s = *t.session;
    const std::filesystem::path path = t.folder.path() / "tick.kmp";
    ASSERT_EQ(savePatternFile(t.core, path), std::nullopt);
    t.midiSystem->inject(0, {0xB3, 20, 64});
    t.log.clear();
    int yields = 0;
    t.pump.onYield = [&] {
        // The file reader's first yield delivers a step message with every module at step 3.
        if (++yields == 1) engineWindowProc(t.core, stepMessage(s, 5, 3 | 3 << 4 | 3 << 8));
    };

    ASSERT_TRUE(loadPatternFile(t.core, path));

    const std::vector<Call>& calls = t.log.calls();
    const auto first = std::ranges::find(calls, Call{"yield"});
    ASSERT_GE(calls.end() - first, 6);
    // Right after the yield the tick runs in full: three lamps, with the edited module 0 at 3 +
    // 16, then the controller waiting in the MIDI input is sent and its knob drawn.
    EXPECT_EQ(std::vector<Call>(first + 1, first + 6),
              (std::vector<Call>{{"setLEDBarFrame", {0, 19}},
                                 {"setLEDBarFrame", {1, 3}},
                                 {"setLEDBarFrame", {2, 3}},
                                 {"PrepareController32", {4, 64}},
                                 {"refreshKnobGfx", {4}}}));
    // The clock mark is cleared once the nested tick ends.
    EXPECT_FALSE(s.bClockUsed);
}

}  // namespace
}  // namespace kelmora
