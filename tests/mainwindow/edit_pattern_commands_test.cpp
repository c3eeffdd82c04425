/*
 * Tests the four edit commands for the pattern being edited: transpose, move, loop point and
 * patch. Each row builds a fresh test core, runs one command and checks the dirty flag, the patch
 * value and the exact calls logged for the panel and engine.
 */
#include "edit_pattern_commands.h"

#include <gtest/gtest.h>

#include "test_core.h"

namespace kelmora {
namespace {

// Each command must mark the document dirty before it makes its single panel call, and that call
// must carry the edited module and the step of -1 or +1.
TEST(EditPatternCommands, MarkChangedThenCallThePanelForTheEditedModule) {
    const struct {
        void (*command)(Core&, int);
        int step;
        int16_t editSel;
        const char* call;
    } rows[] = {
        {transposeEdited, -1, 0, "transposePatt"}, {transposeEdited, 1, 2, "transposePatt"},
        {moveEdited, -1, 1, "editMovePatt"},       {moveEdited, 1, 2, "editMovePatt"},
        {loopEdited, -1, 2, "editLoop"},           {loopEdited, 1, 0, "editLoop"},
    };
    for (const auto& row : rows) {
        test::TestCore t;
        t.session->editSel = row.editSel;
        // onAdd runs as each call is logged, so it checks the dirty flag at the moment of the
        // call, not afterwards.
        t.log.onAdd = [&](const test::Call&) { EXPECT_TRUE(t.session->bDirty); };
        row.command(t.core, row.step);
        ASSERT_EQ(t.log.calls().size(), 1U);
        EXPECT_EQ(t.log.calls()[0], (test::Call{row.call, {row.editSel, row.step}, {}}));
    }
}

// The patch moves by one within -1 and 127 and stops at either end: 0 - 1 gives -1, -1 - 1 stays
// -1, and 127 + 1 stays 127. The value is sent to the engine even when it did not change.
TEST(EditPatternCommands, PatchStaysWithinNoneAnd127AndIsAlwaysSent) {
    const struct {
        int16_t before;
        int delta;
        int16_t after;
    } rows[] = {{0, -1, -1}, {-1, -1, -1}, {-1, 1, 0}, {127, 1, 127}, {5, 1, 6}, {5, -1, 4}};
    for (const auto& row : rows) {
        test::TestCore t;
        t.session->editSel = 1;
        Module103& module = t.session->perfRecord.m103[1];
        module.currBank = 2;
        module.currPatt = 5;
        // patternIndex maps bank 2, pattern 5 to the slot of the module's current pattern.
        module.pattern[patternIndex(2, 5)].patch = row.before;
        patchEdited(t.core, row.delta);
        EXPECT_EQ(module.pattern[patternIndex(2, 5)].patch, row.after);
        EXPECT_TRUE(t.session->bDirty);
        EXPECT_EQ(t.log.names(), (std::vector<std::string>{"refresh103Patt", "Set103Patch32"}));
        // The engine call carries module, bank, pattern and the new patch value, in that order.
        EXPECT_EQ(t.log.named("Set103Patch32")[0].args, (std::vector<int32_t>{1, 2, 5, row.after}));
    }
}

// Changing the patch is a no-op when the 109 is edited in pattern mode, or in song mode even with
// a bass line selected. Nothing is marked, logged or changed.
TEST(EditPatternCommands, PatchDoesNothingForThe109OrInSongMode) {
    for (const bool songMode : {false, true}) {
        test::TestCore t;
        t.session->editSel = songMode ? 0 : 2;
        t.session->bSongMode = songMode;
        patchEdited(t.core, 1);
        patchEdited(t.core, -1);
        EXPECT_FALSE(t.session->bDirty);
        EXPECT_TRUE(t.log.calls().empty());
        EXPECT_EQ(t.session->perfRecord.m103[0].pattern[0].patch, 0);
    }
}

}  // namespace
}  // namespace kelmora
