#include "core/engine_link.h"

#include <gtest/gtest.h>

#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;

TEST(SendPattToEngine, Sends103PatternStepByStepThenLoopAndPatch) {
    test::TestCore t;
    Pattern103& p = t.session->perfRecord.m103[1].pattern[patternIndex(2, 5)];
    p.step[0] = {
        .note = 7, .noteOn = kTrue, .up = kFalse, .down = kTrue, .spare = 0, .accent = kTrue};
    p.step[15].noteOn = kFalse;
    p.loopPoint = 11;
    p.patch = -1;
    t.session->editSnapshot.m103[1].pattern[patternIndex(2, 5)].loopPoint = 3;  // never sent

    sendPattToEngine(t.core, 1, 2, 5);

    const auto& calls = t.log.calls();
    ASSERT_EQ(calls.size(), 82u);
    EXPECT_EQ(calls[0], (Call{"Set103Note32", {1, 2, 5, 0, 7}}));
    EXPECT_EQ(calls[1], (Call{"Set103NoteOn32", {1, 2, 5, 0, -1}}));
    EXPECT_EQ(calls[2], (Call{"Set103Up32", {1, 2, 5, 0, 0}}));
    EXPECT_EQ(calls[3], (Call{"Set103Down32", {1, 2, 5, 0, -1}}));
    EXPECT_EQ(calls[4], (Call{"Set103Accent32", {1, 2, 5, 0, -1}}));
    EXPECT_EQ(calls[5].name, "Set103Note32");
    EXPECT_EQ(calls[76], (Call{"Set103NoteOn32", {1, 2, 5, 15, 0}}));
    EXPECT_EQ(calls[80], (Call{"Set103Loop32", {1, 2, 5, 11}}));
    EXPECT_EQ(calls[81], (Call{"Set103Patch32", {1, 2, 5, -1}}));
}

TEST(SendPattToEngine, Sends109HitsVoiceByVoiceThenEveryDrumNoteAndLoop) {
    test::TestCore t;
    Pattern109& p = t.session->perfRecord.m109.pattern[patternIndex(3, 7)];
    p.step[0].bOn[0] = 255;
    p.step[15].bOn[7] = 1;  // any non-zero byte is a hit
    p.drumNote = {36, 38, 39, 42, 44, 46, 48, 77};
    p.loopPoint = 4;

    sendPattToEngine(t.core, 2, 3, 7);

    const auto& calls = t.log.calls();
    ASSERT_EQ(calls.size(), 137u);
    EXPECT_EQ(calls[0], (Call{"Set109bOn32", {3, 7, 0, 0, 1}}));
    EXPECT_EQ(calls[1], (Call{"Set109bOn32", {3, 7, 0, 1, 0}}));
    EXPECT_EQ(calls[127], (Call{"Set109bOn32", {3, 7, 15, 7, 1}}));
    EXPECT_EQ(calls[128], (Call{"Set109DrumNote32", {3, 7, 0, 36}}));
    EXPECT_EQ(calls[135], (Call{"Set109DrumNote32", {3, 7, 7, 77}}));
    EXPECT_EQ(calls[136], (Call{"Set109Loop32", {3, 7, 4}}));
}

}  // namespace
}  // namespace kelmora
