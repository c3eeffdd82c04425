/*
 * Each test sets a DirectEngine up through its setters and the fixture's helpers, starts its
 * timer, advances it with runTicks, and compares what it sent (seq, or notes() for note messages)
 * and posted (posted, postedNamed) with exact lists. The expectations show a step lasting six
 * ticks, with its note-off at the next step's first tick. Each step is announced by a
 * WM_ENGINE_STEP at the last tick of the step before, carrying a position, packed steps and a run
 * number. Parameterized suites cover the first step messages and which triggers end sounding
 * notes.
 */
#include <functional>

#include "engine_fixture.h"

namespace kelmora::test {
namespace {

using EnginePlayback = EngineFixture;

// Keeps the messages of one tick in their posted order, so a test can compare a whole tick's
// output, or see that a tick posted nothing (an empty vector).
std::vector<Posted> at(const std::vector<Posted>& all, int64_t tick) {
    std::vector<Posted> out;
    for (const Posted& p : all) {
        if (p.tick == tick) out.push_back(p);
    }
    return out;
}

// Worked notes from a base of 36: step 1's 3 gives 39 at the Accent knob's 120, up adds 12 (2
// gives 50), down takes 12 (26), and both cancel (4 gives 40). Step 6 has no note, so tick 36 is
// silent.
TEST_F(EnginePlayback, PatternWithRestsAccentsOctavesAndLoopPoint) {
    engine.SetController32(5, 120);  // 103A's Accent knob
    bassStep(0, 0, 0, 0, 0);
    bassStep(0, 0, 0, 1, 3, /*accent=*/true);
    engine.Set103Note32(0, 0, 0, 2, 5);  // a rest
    bassStep(0, 0, 0, 3, 2, false, /*up=*/true);
    bassStep(0, 0, 0, 4, 2, false, false, /*down=*/true);
    bassStep(0, 0, 0, 5, 4, false, true, true);
    bassStep(0, 0, 0, 7, 7);
    engine.Set103Loop32(0, 0, 0, 7);
    engine.StartKelmoraTimer32(17, 0);
    // Eight steps of six ticks, plus tick 48, where the loop at step 7 has brought step 0's note
    // back.
    runTicks(6 * 8 + 1);

    EXPECT_EQ(notes(), (std::vector<Sent>{
                           {0, on(0, 36, 100)},
                           {6, off(0, 36)},
                           {6, on(0, 39, 120)},
                           {12, off(0, 39)},
                           {18, on(0, 50, 100)},
                           {24, off(0, 50)},
                           {24, on(0, 26, 100)},
                           {30, off(0, 26)},
                           {30, on(0, 40, 100)},
                           {36, off(0, 40)},
                           {42, on(0, 43, 100)},
                           {48, off(0, 43)},
                           {48, on(0, 36, 100)},
                       }));
    const std::vector<Posted> steps = postedNamed(WM_ENGINE_STEP);
    // One message per step boundary, at ticks 5, 11, up to 47.
    ASSERT_EQ(steps.size(), 8u);
    // Each announced at the last tick of the step before.
    EXPECT_EQ(steps.front(), (Posted{5, WM_ENGINE_STEP, 0, packSteps(1, 1, 1), 1}));
    EXPECT_EQ(steps.back(), (Posted{47, WM_ENGINE_STEP, 0, packSteps(0, 8, 8), 1}));
    // Only step messages were posted, so no pattern message came from the loop.
    EXPECT_EQ(steps.size(), posted.size());  // no pattern changed
}

TEST_F(EnginePlayback, QueuedPatternIsTakenAtThePatternEnd) {
    bassStep(0, 0, 0, 0, 0);
    engine.Set103Loop32(0, 0, 0, 3);
    // Module 0's group 1, pattern 2 holds note 12, which sounds as 48 once it is taken.
    bassStep(0, 1, 2, 0, 12);
    engine.Set103Loop32(0, 1, 2, 3);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(7);
    engine.SetNextGroup32(0, 1);
    engine.SetNextPatt32(0, 2);
    // The one message is tick 5's step message: the two setters posted nothing.
    EXPECT_EQ(posted.size(), 1u) << "commands are not echoed";
    // Runs on to tick 54 in all: the queued pattern starts at tick 24, when pattern 0 loops after
    // its four steps, and its own four-step loop brings it back at 48.
    runTicks(6 * 9 - 7);

    EXPECT_EQ(notes(), (std::vector<Sent>{
                           {0, on(0, 36, 100)},
                           {6, off(0, 36)},
                           {24, on(0, 48, 100)},
                           {30, off(0, 48)},
                           {48, on(0, 48, 100)},
                       }));
    EXPECT_EQ(at(posted, 23),
              (std::vector<Posted>{{23, WM_ENGINE_CURRPATT_103A, 1, 2, 1},
                                   {23, WM_ENGINE_STEP, 0, packSteps(0, 4, 4), 1}}));
    // The switch is told once, at tick 23, just ahead of the step that plays the new pattern.
    EXPECT_EQ(postedNamed(WM_ENGINE_CURRPATT_103A).size(), 1u);
    EXPECT_TRUE(postedNamed(WM_ENGINE_NEXTPATT_103A).empty());
}

TEST_F(EnginePlayback, SongBarStartSwitchesModulesToTheBarsPatterns) {
    engine.SetController32(12, 100);  // drum voice 0's level
    bassStep(0, 0, 0, 0, 0);
    engine.Set103Loop32(0, 0, 0, 11);
    bassStep(0, 0, 1, 0, 5);
    engine.Set109DrumNote32(0, 0, 0, 36);
    engine.Set109bOn32(0, 0, 0, 0, 1);
    engine.Set109Loop32(0, 0, 11);
    engine.SetNextPatt32(0, 3);  // left over from pattern mode: song mode must not take it
    engine.SetSong32(-1);
    // Step messages then carry 16, 27 and 31 at ticks 5, 71 and 95: one more per step from this
    // position.
    engine.SetSongTick32(16);
    engine.SetNextBarPatt32(0, 1);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(6 * 17);

    EXPECT_EQ(notes(), (std::vector<Sent>{
                           {0, off(9, 0)},  // a hit ends the voice's last note first
                           {0, on(9, 36, 100)},
                           {0, on(0, 36, 100)},
                           {6, off(0, 36)},
                           // Both loop at 11 inside the bar and restart their own pattern.
                           {72, off(9, 36)},
                           {72, off(9, 36)},
                           {72, on(9, 36, 100)},
                           {72, on(0, 36, 100)},
                           {78, off(0, 36)},
                           // Bar 2: 103A switches at step 0; the 109 keeps its pattern running.
                           {96, on(0, 41, 100)},
                       }));
    EXPECT_EQ(at(posted, 0), (std::vector<Posted>{{0, WM_ENGINE_NEXTPATT_103A, 0, 0, 1}}));
    // The song position rides in the step message, here the 16 set before the start.
    EXPECT_EQ(at(posted, 5), (std::vector<Posted>{{5, WM_ENGINE_STEP, 16, packSteps(1, 1, 1), 1}}));
    EXPECT_EQ(at(posted, 71),
              (std::vector<Posted>{{71, WM_ENGINE_STEP, 27, packSteps(0, 12, 0), 1}}));
    EXPECT_EQ(at(posted, 95),
              (std::vector<Posted>{{95, WM_ENGINE_CURRPATT_103A, 0, 1, 1},
                                   {95, WM_ENGINE_NEXTPATT_103A, 0, 1, 1},
                                   {95, WM_ENGINE_STEP, 31, packSteps(0, 0, 4), 1}}));
}

// Sets the song flag, song position and the 109's module step before a start, and gives the
// messages expected at ticks 5 and 11.
struct FirstStepCase {
    bool songMode;
    int position;
    int drumStep;  // SetModuleTick32 for the 109
    Posted first;
    Posted second;
};

class EngineFirstStep : public EngineFixture,
                        public ::testing::WithParamInterface<FirstStepCase> {};

TEST_P(EngineFirstStep, FirstStepMessageCarriesTheStartPositionAndTheSecondSteps) {
    const FirstStepCase& c = GetParam();
    engine.SetSong32(c.songMode ? -1 : 0);
    engine.SetSongTick32(c.position);
    engine.SetModuleTick32(2, c.drumStep);
    engine.StartKelmoraTimer32(17, 0);
    // Twelve ticks cover exactly two step boundaries, ticks 5 and 11.
    runTicks(12);
    EXPECT_EQ(posted, (std::vector<Posted>{c.first, c.second}));
}

// In song mode the 109's set step 5 shows as 6 and then 7, and position 15999 goes to 0 at the
// next step.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineFirstStep,
    ::testing::Values(
        // Pattern mode: every module starts at step 0 and the position stays.
        FirstStepCase{false,
                      40,
                      5,
                      {5, WM_ENGINE_STEP, 40, packSteps(1, 1, 1), 1},
                      {11, WM_ENGINE_STEP, 40, packSteps(2, 2, 2), 1}},
        // Song mode: the modules start at their set steps and the position advances.
        FirstStepCase{true,
                      32,
                      5,
                      {5, WM_ENGINE_STEP, 32, packSteps(1, 1, 6), 1},
                      {11, WM_ENGINE_STEP, 33, packSteps(2, 2, 7), 1}},
        FirstStepCase{true,
                      15999,
                      0,
                      {5, WM_ENGINE_STEP, 15999, packSteps(1, 1, 1), 1},
                      {11, WM_ENGINE_STEP, 0, packSteps(2, 2, 2), 1}}));

// The last field of each step message counts starts: 1, 2, 3. While stopped, the six ticks post
// nothing.
TEST_F(EnginePlayback, EachRunHasItsOwnNumber) {
    engine.StartKelmoraTimer32(17, 0);
    runTicks(7);
    engine.StopKelmoraTimer32();
    runTicks(6);  // stopped: nothing
    engine.StartKelmoraTimer32(17, 0);
    runTicks(7);
    engine.StartKelmoraTimer32(17, 0);  // a start while running begins a new run
    runTicks(7);
    EXPECT_EQ(posted, (std::vector<Posted>{{5, WM_ENGINE_STEP, 0, packSteps(1, 1, 1), 1},
                                           {5, WM_ENGINE_STEP, 0, packSteps(1, 1, 1), 2},
                                           {5, WM_ENGINE_STEP, 0, packSteps(1, 1, 1), 3}}));
}

// name becomes the test's suffix; trigger acts on the engine mid-step; expected is all it must
// send then.
struct EndingCase {
    const char* name;
    std::function<void(DirectEngine&)> trigger;
    std::vector<Sent> expected;
};

class EngineNoteEnding : public EngineFixture, public ::testing::WithParamInterface<EndingCase> {};

// Module 0 sounds 36 on channel 0, module 1 sounds 43 on channel 1, and two drum voices sound 36
// and 39 on channel 9. Three ticks in, all are held, and the logs are cleared so only the
// trigger's output is compared.
TEST_P(EngineNoteEnding, EndsTheNotesItHasSounding) {
    engine.SetController32(12, 90);
    bassStep(0, 0, 0, 0, 0);
    bassStep(1, 0, 0, 0, 7);
    engine.Set109DrumNote32(0, 0, 0, 36);
    engine.Set109DrumNote32(0, 0, 2, 39);
    engine.Set109bOn32(0, 0, 0, 0, 1);
    engine.Set109bOn32(0, 0, 0, 2, 1);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(3);
    clearLogs();
    GetParam().trigger(engine);
    EXPECT_EQ(seq, GetParam().expected);
}

// Every note the setup leaves sounding, each ended at the command's own time.
const std::vector<Sent> kAllEnd = {{kAtCommand, off(0, 36)},
                                   {kAtCommand, off(1, 43)},
                                   {kAtCommand, off(9, 36)},
                                   {kAtCommand, off(9, 39)}};

// 0xFC is MIDI Stop, sent ahead of the note-offs when the timer stops.
std::vector<Sent> withStopFirst(std::vector<Sent> notes) {
    notes.insert(notes.begin(), Sent{kAtCommand, {0xFC}});
    return notes;
}

// Changing a module's channel ends only that module's notes on its old channel; closing or
// reopening the port ends them all.
INSTANTIATE_TEST_SUITE_P(
    Triggers, EngineNoteEnding,
    ::testing::Values(
        EndingCase{"Stop", [](DirectEngine& e) { e.StopKelmoraTimer32(); }, withStopFirst(kAllEnd)},
        EndingCase{"Close", [](DirectEngine& e) { e.CloseMidiPort32(); }, kAllEnd},
        EndingCase{"Reopen", [](DirectEngine& e) { e.OpenMidiPort32("Out 1"); }, kAllEnd},
        EndingCase{"BassChannel",
                   [](DirectEngine& e) { e.Set103Chan32(0, 5); },
                   {{kAtCommand, off(0, 36)}}},
        EndingCase{"DrumChannel",
                   [](DirectEngine& e) { e.Set109Chan32(2, 3); },
                   {{kAtCommand, off(9, 36)}, {kAtCommand, off(9, 39)}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EnginePlayback, StopTwiceSendsNothingMoreAndTicksStop) {
    bassStep(0, 0, 0, 0, 0);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(1);
    engine.StopKelmoraTimer32();
    clearLogs();
    // The second stop finds nothing sounding and no run, so it sends no second 0xFC.
    engine.StopKelmoraTimer32();
    runTicks(12);
    EXPECT_TRUE(seq.empty());
    EXPECT_TRUE(posted.empty());
}

TEST_F(EnginePlayback, TheBusiestStepFitsTheOutput) {
    for (int k = 0; k < kKnobs; ++k) engine.DefineController32(k, 20 + k);
    for (int m = 0; m < 2; ++m) {
        for (int patt = 0; patt < 2; ++patt) {
            // Two one-step-looped patterns per bass module, so tick 12 starts a loop and the
            // queued pattern 1 with its patch change.
            bassStep(m, 0, patt, 0, 0);
            bassStep(m, 0, patt, 1, 0);
            engine.Set103Loop32(m, 0, patt, 1);
            engine.Set103Patch32(m, 0, patt, patt);
        }
        engine.SetNextPatt32(m, 1);
    }
    for (int v = 0; v < kDrumVoices; ++v) {
        for (int s = 0; s < 2; ++s) engine.Set109bOn32(0, 0, s, v, 1);
    }
    engine.Set109Loop32(0, 0, 1);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(12);
    // Prepared just before the measured tick, so every knob is due in it together with the step's
    // notes.
    for (int k = 0; k < kKnobs; ++k) engine.PrepareController32(k, 1);
    clearLogs();
    runTicks(1);
    // Clock, 2 bass note-offs, 20 knobs, 7 drum restart note-offs, 7 hits with their note-offs,
    // 2 program changes with 12 knobs again, 2 bass notes: none dropped by the bounded output.
    EXPECT_EQ(seq.size(), 1u + 2 + 20 + 7 + 14 + 2 + 12 + 2);
}

TEST_F(EnginePlayback, OutOfRangeCommandsChangeNothing) {
    bassStep(0, 0, 0, 0, 0);
    // Step 16, module 2, group 4, pattern 8, module -1 and knob 20 are all out of range here; no
    // command sends anything, even before the start.
    engine.Set103Note32(0, 0, 0, 16, 5);
    engine.Set103Note32(2, 0, 0, 0, 5);
    engine.Set103NoteOn32(0, 4, 0, 1, -1);
    engine.Set103Loop32(0, 0, 8, 0);
    engine.SetCurrPatt32(0, 8);
    engine.SetCurrGroup32(3, 1);
    engine.SetModuleTick32(-1, 3);
    engine.Set109bOn32(0, 0, 0, 8, 1);
    engine.Set109bOn32(0, 0, -1, 0, 1);
    engine.Set109DrumNote32(4, 0, 0, 50);
    engine.SetController32(20, 5);
    engine.DefineController32(-1, 7);
    engine.Set109Chan32(1, 4);
    engine.Set103Vel32(0, 0x164);  // a byte argument: 0x64 = 100
    EXPECT_TRUE(seq.empty());
    engine.StartKelmoraTimer32(17, 0);
    runTicks(6 * 16 + 1);
    // Only step 0's note, at 0 and again sixteen steps later at 96: the rejected writes left the
    // pattern and its loop as they were.
    EXPECT_EQ(notes(),
              (std::vector<Sent>{{0, on(0, 36, 100)}, {6, off(0, 36)}, {96, on(0, 36, 100)}}));
}

}  // namespace
}  // namespace kelmora::test
