/*
 * Google tests of PerformancePanel's pattern operations on top of EditingTest: loop point,
 * rotation, transposition and the four randomizers. The fixture points every module at bank 2,
 * pattern 1 and selects lane 4 of the 109. It replaces the session's random source with a queue
 * the tests fill, so each draw is known and the number of draws shows in what remains. Results are
 * read from the patterns, the view's texts and lamps, and the recorded engine calls.
 */
#include <deque>

#include "editing_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

// Each module's current pattern is bank 2, pattern 1; the 109's voice lane 4 is selected.
struct PatternOperationsTest : test::EditingTest {
    PatternOperationsTest() {
        for (int m = 0; m < kModules; ++m) {
            moduleState(s.perfRecord, m).currBank = 2;
            moduleState(s.perfRecord, m).currPatt = 1;
        }
        s.perfRecord.m109.selDrum = 4;
        // Each draw takes and removes the front of numbers, so a test must queue at least as many
        // numbers as the operation draws.
        s.randomNumbers.replaceWith([this] {
            const float r = numbers.front();
            numbers.pop_front();
            return r;
        });
    }
    Pattern103& bass(int m) { return s.perfRecord.m103[m].pattern[patternIndex(2, 1)]; }
    Pattern109& drums() { return s.perfRecord.m109.pattern[patternIndex(2, 1)]; }
    // The same number for each of the 16 steps.
    void draws(float r) { numbers.assign(kSteps, r); }
    // Keeps calls with five arguments whose fourth is the step, as in the 103 step calls {module,
    // bank, pattern, step, value}. Four-argument loop and patch calls never match.
    std::vector<Call> engineCallsAt(int step) const {
        std::vector<Call> calls;
        for (const Call& c : engineCalls()) {
            if (c.args.size() == 5 && c.args[3] == step) calls.push_back(c);
        }
        return calls;
    }

    std::deque<float> numbers;
};

TEST_F(PatternOperationsTest, LoopPointIsHeldWithin1To16) {
    struct Case {
        int m;
        int16_t loopPoint;
        int delta;
        int16_t after;
        Call call;
    };
    // Loop points are stored 0 to 15 and shown one higher. 15 + 1 stays 15, and 7 - 15 would be -8
    // and stops at 0. Each case still sends the clamped value once, as a 103 or a 109 loop call.
    const Case cases[] = {
        {0, 15, 1, 15, {"Set103Loop32", {0, 2, 1, 15}}},
        {1, 0, -1, 0, {"Set103Loop32", {1, 2, 1, 0}}},
        {1, 7, -15, 0, {"Set103Loop32", {1, 2, 1, 0}}},
        {2, 3, 1, 4, {"Set109Loop32", {2, 1, 4}}},
    };
    for (const Case& c : cases) {
        int16_t& loopPoint = c.m < 2 ? bass(c.m).loopPoint : drums().loopPoint;
        loopPoint = c.loopPoint;
        t.log.clear();
        panel.editLoop(c.m, c.delta);
        EXPECT_EQ(loopPoint, c.after);
        EXPECT_EQ(engineCalls(), std::vector<Call>{c.call});
        EXPECT_EQ(view.text(LoopPt, c.m), std::to_string(c.after + 1));
    }
    EXPECT_FALSE(s.bDirty);  // the callers mark it
}

TEST_F(PatternOperationsTest, RotationMovesEveryStepAndKeepsThePatternsOtherFields) {
    for (int i = 0; i < kSteps; ++i) bass(1).step[i].note = static_cast<int16_t>(i % 13);
    bass(1).loopPoint = 5;
    bass(1).patch = 17;
    const Pattern103 before = bass(1);
    s.perfRecord.m109.currBank = 0;  // the 109's pattern plays no part
    panel.editMovePatt(1, +1);
    EXPECT_EQ(bass(1).step[0].note, before.step[15].note);
    for (int i = 1; i < kSteps; ++i) EXPECT_EQ(bass(1).step[i].note, before.step[i - 1].note);
    EXPECT_EQ(bass(1).loopPoint, 5);
    EXPECT_EQ(bass(1).patch, 17);
    // The first call writes step 0 with the old step 15's note, and the patch call comes last.
    EXPECT_EQ(engineCalls().front(), (Call{"Set103Note32", {1, 2, 1, 0, before.step[15].note}}));
    EXPECT_EQ(engineCalls().back(), (Call{"Set103Patch32", {1, 2, 1, 17}}));
    panel.editMovePatt(1, -1);
    for (int i = 0; i < kSteps; ++i) EXPECT_EQ(bass(1).step[i].note, before.step[i].note);

    s.perfRecord.m109.currBank = 2;
    // The hits of the last step wrap to step 0 and leave step 15 empty, while the lane notes do
    // not move.
    drums().step[15].bOn = {255, 0, 0, 255, 0, 0, 0, 255};
    drums().drumNote = {36, 38, 39, 42, 44, 46, 49, 0};
    panel.editMovePatt(2, +1);
    EXPECT_EQ(drums().step[0].bOn, (std::array<uint8_t, 8>{255, 0, 0, 255, 0, 0, 0, 255}));
    EXPECT_EQ(drums().step[15].bOn, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(drums().drumNote[6], 49);
}

TEST_F(PatternOperationsTest, TranspositionCrossesOctavesUntilTheirEnds) {
    struct Case {
        Step103 before;
        int delta;
        int16_t note;
        int16_t up;
        int16_t down;
        std::vector<const char*> calls;  // for the step, in order
    };
    // The up and down flags hold the octave. Note 12 + 1 without up becomes 1 with up set, 0 - 1
    // becomes 11 with down set, and at either end the note stays. Leaving an outer octave clears
    // its flag, as from 0 with up to 11 with neither flag. A flag's call is sent only when it
    // changes, before Set103Note32, and rest steps are transposed too.
    const Case cases[] = {
        {{.note = 12}, +1, 1, kTrue, kFalse, {"Set103Up32", "Set103Note32"}},
        {{.note = 12, .up = kTrue}, +1, 12, kTrue, kFalse, {"Set103Note32"}},
        {{.note = 0}, -1, 11, kFalse, kTrue, {"Set103Down32", "Set103Note32"}},
        {{.note = 0, .down = kTrue}, -1, 0, kFalse, kTrue, {"Set103Note32"}},
        {{.note = 0, .up = kTrue},
         -1,
         11,
         kFalse,
         kFalse,
         {"Set103Up32", "Set103Down32", "Set103Note32"}},
        {{.note = 12, .down = kTrue},
         +1,
         1,
         kFalse,
         kFalse,
         {"Set103Up32", "Set103Down32", "Set103Note32"}},
        {{.note = 5, .noteOn = kFalse}, +1, 6, kFalse, kFalse, {"Set103Note32"}},
    };
    for (const Case& c : cases) {
        bass(0).step[3] = c.before;
        t.log.clear();
        panel.transposePatt(0, c.delta);
        // The case's index in the array labels its failures.
        const int n = static_cast<int>(&c - cases);
        const Step103& after = bass(0).step[3];
        EXPECT_EQ(after.note, c.note) << n;
        EXPECT_EQ(after.up, c.up) << n;
        EXPECT_EQ(after.down, c.down) << n;
        std::vector<std::string> names;
        for (const Call& call : engineCallsAt(3)) {
            names.push_back(call.name);
            if (call.name == "Set103Note32") {
                EXPECT_EQ(call.args.back(), c.note) << n;
            }
        }
        ASSERT_EQ(names.size(), c.calls.size()) << n;
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], c.calls[i]) << n;
    }
}

TEST_F(PatternOperationsTest, Transposing109MovesTheSelectedVoiceWithin0To127) {
    // The lane note stays at 127, yet it is still sent and shown, with a leading blank.
    drums().drumNote[4] = 127;
    panel.transposePatt(2, +1);
    EXPECT_EQ(drums().drumNote[4], 127);
    EXPECT_EQ(view.text(Offset109, 4), " 127");
    EXPECT_EQ(engineCalls(), (std::vector<Call>{{"Set109DrumNote32", {2, 1, 4, 127}}}));
    panel.refresh109Patt(4);
    EXPECT_EQ(view.text(Offset109, 4), " 127");  // the same number: the blank stays

    t.log.clear();
    s.perfRecord.m109.selDrum = 7;  // the accent lane has no note
    panel.transposePatt(2, -1);
    EXPECT_TRUE(engineCalls().empty());
}

TEST_F(PatternOperationsTest, RandomPitchStaysWithinItsRange) {
    // 0.999 gives 13 (12 on a bass line) and 128 (127 on the 109); 0.5 x 13 = 6.5 rounds to 6.
    numbers = {0.999F, 0.5F};
    for (int i = 2; i < kSteps; ++i) numbers.push_back(0.0F);
    panel.randPitch(1);
    EXPECT_EQ(bass(1).step[0].note, 12);
    EXPECT_EQ(bass(1).step[1].note, 6);
    EXPECT_EQ(bass(1).step[2].note, 0);
    EXPECT_EQ(engineCallsAt(0), (std::vector<Call>{{"Set103Note32", {1, 2, 1, 0, 12}}}));

    t.log.clear();
    numbers = {0.999F};
    panel.randPitch(2);
    EXPECT_EQ(drums().drumNote[4], 127);
    EXPECT_EQ(engineCalls(), (std::vector<Call>{{"Set109DrumNote32", {2, 1, 4, 127}}}));
    EXPECT_TRUE(numbers.empty());  // one number in all
}

TEST_F(PatternOperationsTest, RandomNotesAndAccentsFollowHalfTheRange) {
    // Exactly one half is a rest and no accent.
    numbers = {0.5F, 0.51F};
    for (int i = 2; i < kSteps; ++i) numbers.push_back(0.0F);
    // 0.5 gives a rest on step 0 and 0.51 a note on step 1.
    panel.RandNote(0);
    EXPECT_EQ(bass(0).step[0].noteOn, kFalse);
    EXPECT_EQ(bass(0).step[1].noteOn, kTrue);
    EXPECT_EQ(engineCallsAt(1), (std::vector<Call>{{"Set103NoteOn32", {0, 2, 1, 1, kTrue}}}));

    t.log.clear();
    draws(0.9F);
    panel.RandNote(2);
    // With 0.9 for every step, lane 4 gets a hit on each step, and every lamp is lit.
    EXPECT_EQ(drums().step[9].bOn[4], 255);
    // at(9) is step 9 only because each step sends exactly one call, in step order.
    EXPECT_EQ(engineCalls().at(9), (Call{"Set109bOn32", {2, 1, 9, 4, 255}}));
    for (int i = 0; i < kSteps; ++i) EXPECT_TRUE(view.lamps[i]);

    draws(0.5F);
    // 0.5 gives no accent and 0.75 gives an accent on a bass line.
    panel.randAccent(1);
    EXPECT_EQ(bass(1).step[0].accent, kFalse);
    draws(0.75F);
    panel.randAccent(1);
    EXPECT_EQ(bass(1).step[15].accent, kTrue);

    // On the 109 the accent lane changes whichever lane is selected; the lamps stay.
    t.log.clear();
    draws(0.75F);
    panel.randAccent(2);
    EXPECT_EQ(drums().step[3].bOn[7], 255);
    EXPECT_EQ(engineCalls().at(3), (Call{"Set109bOn32", {2, 1, 3, 7, 255}}));
    for (int i = 0; i < kSteps; ++i) EXPECT_TRUE(view.lamps[i]);
}

TEST_F(PatternOperationsTest, RandomOctavesGiveUpDownOrNeither) {
    // r x 3 rounded, halves to even: 0 and 3 neither, 1 up, 2 down.
    const std::pair<float, int> draws[] = {{0.1F, 0}, {1.0F / 6, 0}, {0.3F, 1},
                                           {0.5F, 2}, {5.0F / 6, 2}, {0.9F, 0}};
    numbers.clear();
    for (auto [r, k] : draws) numbers.push_back(r);
    while (numbers.size() < kSteps) numbers.push_back(0.3F);
    // Every step starts with both flags set, so each case must clear at least one of them, and
    // each step sends both flag calls.
    for (Step103& step : bass(0).step) step = {.up = kTrue, .down = kTrue};
    panel.randoctave(0);
    for (int i = 0; i < 6; ++i) {
        const int k = draws[i].second;
        EXPECT_EQ(bass(0).step[i].up, k == 1 ? kTrue : kFalse) << i;
        EXPECT_EQ(bass(0).step[i].down, k == 2 ? kTrue : kFalse) << i;
        const std::vector<Call> calls = engineCallsAt(i);
        ASSERT_EQ(calls.size(), 2U);
        EXPECT_EQ(calls[0], (Call{"Set103Up32", {0, 2, 1, i, bass(0).step[i].up}}));
        EXPECT_EQ(calls[1], (Call{"Set103Down32", {0, 2, 1, i, bass(0).step[i].down}}));
    }
}

TEST_F(PatternOperationsTest, RandomizersIgnoreModulesOutsideTheirRange) {
    // The 16 queued numbers must stay unused: octaves on the 109, and every randomizer on modules
    // -1 and 3, draw nothing and send nothing.
    draws(0.9F);
    panel.randoctave(2);
    for (int m : {-1, 3}) {
        panel.randPitch(m);
        panel.RandNote(m);
        panel.randAccent(m);
        panel.randoctave(m);
    }
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kSteps));
}

}  // namespace
}  // namespace kelmora
