/*
 * Checks that randomizePattern marks the session dirty and, for the module selected by editSel,
 * logs clearStepInc followed by the randomizer call matching the chosen kind. The octave row for
 * module 2 expects clearStepInc alone.
 */
#include "pattern_randomizers.h"

#include <gtest/gtest.h>

#include "test_core.h"

namespace kelmora {
namespace {

TEST(PatternRandomizers, CallThePanelForTheEditedModule) {
    const struct {
        PatternRandomizer which;
        int16_t editSel;
        std::vector<std::string> calls;
    } rows[] = {
        {PatternRandomizer::Pitch, 1, {"clearStepInc", "randPitch"}},
        {PatternRandomizer::NotesRests, 2, {"clearStepInc", "RandNote"}},
        {PatternRandomizer::Accents, 0, {"clearStepInc", "randAccent"}},
        {PatternRandomizer::Octaves, 1, {"clearStepInc", "randoctave"}},
        {PatternRandomizer::Octaves, 2, {"clearStepInc"}},  // the 109 has no octaves
    };
    for (const auto& row : rows) {
        test::TestCore t;
        // editSel picks the module the randomizer acts on, so the rows vary it across 0, 1 and 2.
        t.session->editSel = row.editSel;
        randomizePattern(t.core, row.which);
        EXPECT_TRUE(t.session->bDirty);
        EXPECT_EQ(t.log.names(), row.calls);
        // Only rows with a randomizer call check its arguments: a single one, the edited module's
        // index.
        if (row.calls.size() == 2) {
            EXPECT_EQ(t.log.calls()[1].args, (std::vector<int32_t>{row.editSel}));
        }
    }
}

}  // namespace
}  // namespace kelmora
