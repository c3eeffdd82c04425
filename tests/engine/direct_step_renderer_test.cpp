/*
 * Drives a DirectStepRenderer one step at a time against a TestCore and checks the MIDI bytes it
 * sends to the selected output and the UI calls it logs. The fixture makes every pattern loop over
 * 16 steps with no program change, and tick() returns only the messages new since its previous
 * call, so each expectation covers exactly one step. Hand-set stopwatches and the pump's watch
 * steer the timing-dependent paths.
 */
#include "engine/direct_step_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/module_state.h"
#include "test_core.h"

namespace kelmora {
namespace {

using Bytes = std::vector<uint8_t>;
using Sent = std::vector<Bytes>;

constexpr uint8_t k103A = 0x92;  // note-ons of 103A on channel 3, the 109 on 10
constexpr uint8_t k109 = 0x99;

// Pattern mode, every module on bank 0 pattern 0, base notes 36, the 103B silent: its pattern
// is rests at its last note's pitch.
struct DirectStepRendererTest : ::testing::Test {
    DirectStepRendererTest() {
        MidiConfig& c = s.midiConfig;
        c.channel = {2, 3, 9};
        c.velocity = {100, 90};
        c.noteOffset = {36, 36};
        for (int m = 0; m < 2; ++m) {
            // Program changes go out on this channel, not on midiConfig's: module 0's program is
            // sent as 0xC0.
            s.perfRecord.m103[m].channel = static_cast<uint8_t>(m);
            // With lastNote at the base note 36, the first struck note ends 36 before it sounds.
            s.perfRecord.m103[m].lastNote = 36;
            // Patch -1, in the record and in every pattern, means no program change unless a test
            // sets one.
            s.perfRecord.m103[m].lastPatch = -1;
            for (Pattern103& p : s.perfRecord.m103[m].pattern) {
                p.patch = -1;
                p.loopPoint = 15;
            }
        }
        s.perfRecord.knobValue[5] = 127;  // 103A's Accent
        // Drum velocities come from these knobs: voice 0 plays at 60, voice 1 at 61, and the
        // accented hit in the drum test at 67, the value of lane 7.
        for (int v = 0; v < kDrumLanes; ++v) s.perfRecord.knobValue[12 + v] = 60 + v;
        for (Pattern109& p : s.perfRecord.m109.pattern) p.loopPoint = 15;
        // Compared against the pump's watch; the lamp test pushes a tick past this budget.
        s.drawBudget = 60;
        t.midiOut.selectSendDevice("Out A");
    }
    Pattern103& bass(int m, int patt = 0) { return s.perfRecord.m103[m].pattern[patt]; }
    Pattern109& drums() { return s.perfRecord.m109.pattern[0]; }
    // Pitch n plays at 36 + n, up adds 12, down subtracts 12, and both cancel: n = 5 gives 41, up
    // 53, down 29.
    void note(int s0, int n, bool up = false, bool down = false, bool accent = false) {
        bass(0).step[s0] = {.note = static_cast<int16_t>(n),
                            .noteOn = kTrue,
                            .up = up ? kTrue : kFalse,
                            .down = down ? kTrue : kFalse,
                            .accent = accent ? kTrue : kFalse};
    }
    // A rest keeps only its pitch; noteOn and the octave and accent flags stay value-initialized.
    void rest(int s0, int n) { bass(0).step[s0] = {.note = static_cast<int16_t>(n)}; }
    // The messages of one step.
    Sent tick() {
        renderer.OldProcessTick();
        // sent(0) holds everything since the fixture began, so the slice from seen leaves only
        // this step's messages.
        const std::vector<Bytes> all = t.midiSystem->sent(0);
        Sent fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    test::TestCore t;
    Session& s = *t.session;
    test::ManualStopWatch sinceLast;
    test::ManualStopWatch display;
    // Declared after the stopwatches it references, so they are constructed first.
    DirectStepRenderer renderer{t.core, sinceLast, display};
    std::size_t seen = 0;
};

TEST_F(DirectStepRendererTest, ABassNoteEndsOnlyWhenTheNextStepsPitchDiffers) {
    note(0, 5);
    note(1, 5);                     // the same pitch: tied on, struck again
    rest(2, 5);                     // a rest of that pitch: it sounds on
    rest(3, 7);                     // a rest of another pitch ends it
    note(4, 5, true, true);         // both octave flags: the base pitch
    note(5, 5, true);               // an octave up
    note(6, 5, false, true, true);  // an octave down, accented
    // lastNote 36 is ended first; the rest of pitch 7 at step 3 makes 43 the note ended at step 4;
    // the accented step takes the Accent knob's 127.
    const std::vector<Sent> expected = {
        {{k103A, 36, 0}, {k103A, 41, 100}},
        {{k103A, 41, 100}},
        {},
        {{k103A, 41, 0}},
        {{k103A, 43, 0}, {k103A, 41, 100}},
        {{k103A, 41, 0}, {k103A, 53, 100}},
        {{k103A, 53, 0}, {k103A, 29, 127}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(tick(), expected[i]) << i;
}

TEST_F(DirectStepRendererTest, APitchBelowZeroPlaysAsARestAndLeavesTheLastNoteInRange) {
    s.midiConfig.noteOffset[0] = 5;
    s.perfRecord.m103[0].lastNote = 5;
    note(0, 0);
    note(1, 0, false, true);  // 5 - 12
    note(2, 0);
    EXPECT_EQ(tick(), (Sent{{k103A, 5, 100}}));
    // 5 - 12 is below zero, so this step only ends 5 and strikes nothing.
    EXPECT_EQ(tick(), (Sent{{k103A, 5, 0}}));
    EXPECT_EQ(s.perfRecord.m103[0].lastNote, 5);
    // Pitch 5 equals lastNote, so no note-off comes first, as with a tie.
    EXPECT_EQ(tick(), (Sent{{k103A, 5, 100}}));
}

TEST_F(DirectStepRendererTest, DrumHitsEndTheVoicesNoteFirstAndStepZeroEndsEverythingSounding) {
    drums().loopPoint = 1;
    drums().drumNote = {36, 38, 39, 42, 44, 46, 49, 0};
    drums().step[0].bOn = {255, 255, 0, 0, 0, 0, 0, 0};
    drums().step[1].bOn = {255, 0, 0, 0, 0, 0, 0, 255};  // accented
    s.perfRecord.m109.lastDrumNote = {30, 31, 0, 0, 0, 0, 0, 0};
    // Each hit ends its voice's last note, 30 and 31 here, before striking at the voice knob's
    // velocity.
    EXPECT_EQ(tick(), (Sent{{k109, 30, 0}, {k109, 36, 60}, {k109, 31, 0}, {k109, 38, 61}}));
    // Lane 7 marks the step accented: the hit takes velocity 67 instead of 60.
    EXPECT_EQ(tick(), (Sent{{k109, 36, 0}, {k109, 36, 67}}));
    // Back at step 0: both voices end, then each hit ends its voice again.
    EXPECT_EQ(tick(), (Sent{{k109, 36, 0},
                            {k109, 38, 0},
                            {k109, 36, 0},
                            {k109, 36, 60},
                            {k109, 38, 0},
                            {k109, 38, 61}}));
    EXPECT_EQ(s.midiConfig.drumSounding[1], kTrue);
}

TEST_F(DirectStepRendererTest, ANewProgramGoesOutOnTheRecordsChannelThenTheModulesKnobs) {
    bass(0).loopPoint = 0;
    bass(0).patch = 5;
    bass(1).loopPoint = 0;
    bass(1).patch = -1;
    // Only module 0 has a program; it goes out on the record's channel 0, not on channel 2.
    EXPECT_EQ(tick(), (Sent{{0xC0, 5}}));
    EXPECT_EQ(s.perfRecord.m103[0].lastPatch, 5);
    std::vector<std::string> knobs;
    for (const test::Call& call : t.log.named("midiKnobUpdate")) {
        knobs.push_back(std::to_string(call.args[0]));
    }
    EXPECT_EQ(knobs, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    t.log.clear();
    // The same program again, and none: nothing.
    EXPECT_EQ(tick(), Sent{});
    EXPECT_TRUE(t.log.named("midiKnobUpdate").empty());
}

TEST_F(DirectStepRendererTest, APatternPlaysToItsLoopPointAndTheQueuedOneTakesOverThere) {
    bass(0).loopPoint = 2;
    s.perfRecord.m103[0].nextPatt = 1;
    bass(0, 1).step[0] = {.note = 3, .noteOn = kTrue};
    std::vector<int16_t> steps;
    for (int i = 0; i < 3; ++i) {
        tick();
        steps.push_back(s.moduleStep[0]);
    }
    // moduleStep holds the step to play next, so after step 2, the loop point, it wraps to 0.
    EXPECT_EQ(steps, (std::vector<int16_t>{1, 2, 0}));
    EXPECT_EQ(s.perfRecord.m103[0].currPatt, 1);
    EXPECT_EQ(t.log.named("refreshCurrBankPatt"),
              (std::vector<test::Call>{{"refreshCurrBankPatt", {0}}}));
    // 36 is ended, then 36 + 3 = 39 from the queued pattern's step 0.
    EXPECT_EQ(tick(), (Sent{{k103A, 36, 0}, {k103A, 39, 100}}));
}

TEST_F(DirectStepRendererTest, ASongBarThatSwitchesAModuleRestartsItAtStepZero) {
    s.bSongMode = true;
    s.song.songTick = kStepsPerBar;
    s.song.songTable[0][1] = {.patt = 3, .bank = 0};
    s.moduleStep = {5, 5, 5};
    bass(0, 3).step[0] = {.note = 2, .noteOn = kTrue};
    bass(0).step[5] = {.note = 9, .noteOn = kTrue};
    // The note-off is decided against the old pattern's step 5.
    EXPECT_EQ(tick(), (Sent{{k103A, 36, 0}, {k103A, 38, 100}}));
    // Module 0 played step 0 of pattern 3 and waits at 1; the others played step 5 and wait at 6.
    EXPECT_EQ(s.moduleStep, (std::array<int16_t, 3>{1, 6, 6}));
    EXPECT_EQ(s.song.songTick, kStepsPerBar + 1);
    EXPECT_EQ(t.log.named("DisplaySongTime").size(), 0u);
}

TEST_F(DirectStepRendererTest, OverTheDrawBudgetNotesStillPlayButLampsWait) {
    note(0, 5);
    // Each read of the watch now advances 100, past the budget of 60 after the first lamp.
    t.pump.watch.advancePerRead = 100;
    EXPECT_EQ(tick(), (Sent{{k103A, 36, 0}, {k103A, 41, 100}}));
    // Only the first lamp came before the budget ran out.
    EXPECT_EQ(t.log.named("setLEDBarFrame").size(), 1u);
    t.pump.watch.advancePerRead = 0;
    tick();
    // The next tick within budget brings the log to four lamp calls in all.
    EXPECT_EQ(t.log.named("setLEDBarFrame").size(), 4u);
}

TEST_F(DirectStepRendererTest, TheDebugLineShowsTheTimesAndItsMaximaStopAtTheirTop) {
    sinceLast.elapsed = 125;
    t.pump.watch.advancePerRead = 40000;
    tick();
    // 40000 does not fit, so the maximum holds at 32767.
    EXPECT_EQ(renderer.debugWindow().maxVal, 32767);
    t.pump.watch.advancePerRead = 0;
    sinceLast.elapsed = -3;
    tick();
    // The negative elapsed time prints as is; this step's time prints as 0 while the earlier
    // maximum stays.
    EXPECT_EQ(renderer.debugWindow().Label1, "T=-3,  act1= 0 /  0, max= 32767 /  0");
    renderer.debugWindow().Reset();
    EXPECT_EQ(renderer.debugWindow().maxVal, 0);
}

}  // namespace
}  // namespace kelmora
