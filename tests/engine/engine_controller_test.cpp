#include "engine_fixture.h"

namespace kelmora::test {
namespace {

using EngineController = EngineFixture;

TEST_F(EngineController, SetSendsNowAndAlwaysOnTheKnobsChannel) {
    engine.DefineController32(0, 74);
    engine.DefineController32(12, 20);
    engine.DefineController32(3, -1);
    engine.DefineController32(4, 0);  // below 1: none
    engine.SetController32(0, 64);
    engine.SetController32(0, 64);  // a synthesizer reset meanwhile is brought back in line
    engine.SetController32(0, 65);
    engine.SetController32(12, 0x164);  // a byte: 100
    engine.SetController32(3, 10);
    engine.SetController32(4, 10);
    EXPECT_EQ(seq, (std::vector<Sent>{{kAtCommand, cc(0, 74, 64)},
                                      {kAtCommand, cc(0, 74, 64)},
                                      {kAtCommand, cc(0, 74, 65)},
                                      {kAtCommand, cc(9, 20, 100)}}));
}

TEST_F(EngineController, PlayingSkipsARepeatedPreparedValueUntilItIsForgotten) {
    engine.DefineController32(6, 74);
    engine.SetController32(6, 64);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(1);
    const auto prepareAndTick = [&] {
        engine.PrepareController32(6, 64);
        runTicks(1);
    };
    prepareAndTick();  // tick 1: sent already
    engine.DefineController32(6, 74);
    prepareAndTick();  // tick 2
    engine.Set103Chan32(1, 4);
    prepareAndTick();  // tick 3
    engine.OpenMidiPort32("Out 2");
    prepareAndTick();  // tick 4
    prepareAndTick();  // tick 5: sent already
    EXPECT_EQ(notes(), (std::vector<Sent>{{kAtCommand, cc(1, 74, 64)},
                                          {2, cc(1, 74, 64)},
                                          {3, cc(4, 74, 64)},
                                          {4, cc(4, 74, 64)}}));
}

TEST_F(EngineController, PreparedValuesGoAtTheNextTickBeforeAStepsNotes) {
    engine.DefineController32(0, 74);
    engine.DefineController32(1, 71);
    engine.DefineController32(12, 20);
    engine.SetController32(0, 10);
    engine.SetController32(1, 20);
    bassStep(0, 0, 0, 0, 0);
    bassStep(0, 0, 0, 1, 0);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(3);
    engine.PrepareController32(0, 40);  // late for step 0: at the next tick
    engine.PrepareController32(1, 20);  // unchanged while playing: not sent
    engine.PrepareController32(12, 50);
    engine.SetController32(12, 60);  // a later Set replaces what was prepared
    runTicks(3);
    // In answer to step 1's message, posted at tick 5: with step 1's notes.
    ASSERT_EQ(postedNamed(WM_ENGINE_STEP).size(), 1u);
    engine.PrepareController32(0, 50);
    runTicks(1);
    EXPECT_EQ(notes(), (std::vector<Sent>{{kAtCommand, cc(0, 74, 10)},
                                          {kAtCommand, cc(0, 71, 20)},
                                          {0, on(0, 36, 100)},
                                          {kAtCommand, cc(9, 20, 60)},
                                          {3, cc(0, 74, 40)},
                                          {6, off(0, 36)},
                                          {6, cc(0, 74, 50)},
                                          {6, on(0, 36, 100)}}));
}

TEST_F(EngineController, StoppedPreparedValuesGoOutAtOnceAndAStopSendsWhatWasStillWaiting) {
    engine.DefineController32(0, 74);
    engine.DefineController32(1, 71);
    engine.SetController32(1, 20);
    // Stopped: at once, even when unchanged (Play hands over every knob before it starts).
    engine.PrepareController32(0, 30);
    engine.PrepareController32(1, 20);
    EXPECT_EQ(seq, (std::vector<Sent>{{kAtCommand, cc(0, 71, 20)},
                                      {kAtCommand, cc(0, 74, 30)},
                                      {kAtCommand, cc(0, 71, 20)}}));
    engine.StartKelmoraTimer32(17, 0);
    runTicks(6);  // step 1 is announced at tick 5
    clearLogs();
    engine.PrepareController32(0, 40);  // for step 1, which never plays
    engine.PrepareController32(1, 20);  // unchanged: not sent
    engine.StopKelmoraTimer32();
    runTicks(6);
    EXPECT_EQ(seq, (std::vector<Sent>{{kAtCommand, cc(0, 74, 40)}, {kAtCommand, {0xFC}}}));
    clearLogs();
    engine.StartKelmoraTimer32(17, 0);
    runTicks(6);
    EXPECT_EQ(notes(), std::vector<Sent>{}) << "nothing is held over for the next start";
}

TEST_F(EngineController, ProgramChangeAtPatternStartSendsTheModulesKnobsAgain) {
    engine.DefineController32(6, 74);
    engine.DefineController32(8, 71);
    engine.DefineController32(0, 30);  // 103A's knob: not part of 103B's program change
    engine.SetController32(6, 10);
    engine.SetController32(8, 20);
    engine.SetController32(0, 5);
    bassStep(1, 0, 0, 0, 0);
    engine.Set103Patch32(1, 0, 0, 5);
    engine.Set103Loop32(1, 0, 0, 1);
    bassStep(1, 0, 1, 0, 0);
    engine.Set103Patch32(1, 0, 1, 5);  // same program: none
    engine.Set103Loop32(1, 0, 1, 1);
    engine.SetNextPatt32(1, 1);
    clearLogs();
    engine.StartKelmoraTimer32(17, 0);
    runTicks(6 * 4);
    engine.StopKelmoraTimer32();
    engine.StartKelmoraTimer32(17, 0);  // each start sends the first program again
    runTicks(1);
    const std::vector<Sent> programStart = {
        {0, pc(1, 5)}, {0, cc(1, 74, 10)}, {0, cc(1, 71, 20)}, {0, on(1, 36, 100)}};
    std::vector<Sent> expected = programStart;
    expected.insert(expected.end(), {{6, off(1, 36)}, {12, on(1, 36, 100)}, {18, off(1, 36)}});
    expected.insert(expected.end(), programStart.begin(), programStart.end());
    EXPECT_EQ(notes(), expected);
}

}  // namespace
}  // namespace kelmora::test
