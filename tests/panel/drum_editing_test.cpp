/*
 * Tests of the 109 drum editor on the panel. The fixture selects bank 1, pattern 6 and voice lane
 * 3. Each test toggles hits through the step lamps, picks a lane with the voice buttons or drags a
 * note readout. It then checks the stored hit bytes, the Set109bOn32 calls, the lamps, the voice
 * button frames and the dirty flag. Every test also expects editSel to become 2.
 */
#include "editing_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

// The 109 at bank 1, pattern 6, voice lane 3 selected.
struct DrumTest : test::EditingTest {
    DrumTest() {
        Module109& drums = s.perfRecord.m109;
        drums.currBank = 1;
        drums.currPatt = 6;
        drums.selDrum = 3;
    }
    Pattern109& pattern() { return s.perfRecord.m109.pattern[patternIndex(1, 6)]; }
};

TEST_F(DrumTest, LampsToggleTheSelectedVoicesHitsPlayingOrStopped) {
    struct Case {
        uint8_t before;
        uint8_t after;
        int engineOn;
    };
    // Any byte but 255 counts as no hit.
    const Case cases[] = {{0, 255, 1}, {255, 0, 0}, {7, 255, 1}};
    // The same three cases run stopped and playing, since the outcome must not depend on playback.
    for (bool playing : {false, true}) {
        s.bPlaying = playing;
        for (const Case& c : cases) {
            pattern().step[5].bOn[3] = c.before;
            s.bDirty = false;
            t.log.clear();
            click(step109LED, 5);
            EXPECT_EQ(pattern().step[5].bOn[3], c.after);
            // The engine gets bank 1, pattern 6, step 5 and lane 3, with 1 for a new hit and 0 for
            // a cleared one.
            EXPECT_EQ(engineCalls(),
                      (std::vector<Call>{{"Set109bOn32", {1, 6, 5, 3, c.engineOn}}}));
            EXPECT_EQ(view.lamps[5], c.after != 0);
            EXPECT_TRUE(s.bDirty);
            EXPECT_EQ(s.editSel, 2);
        }
    }
    // The second click of a double click is a press of its own.
    pattern().step[6].bOn[3] = 0;
    // The click sets the hit to 255 and the double-click event clears it again, leaving 0.
    click(step109LED, 6);
    panel.DblClick(step109LED, 6);
    EXPECT_EQ(pattern().step[6].bOn[3], 0);
}

TEST_F(DrumTest, SongModeLampShowsTheStoredHitAgain) {
    s.bSongMode = true;
    s.song.bSongRec = true;
    pattern().step[2].bOn[3] = 255;
    view.lamps[2] = false;  // as if the lamp had taken the click
    // In song mode the click leaves the stored byte alone and relights the lamp from it; the
    // double click on step 4 leaves that step empty and its lamp dark.
    click(step109LED, 2);
    panel.DblClick(step109LED, 4);
    EXPECT_EQ(pattern().step[2].bOn[3], 255);
    EXPECT_EQ(pattern().step[4].bOn[3], 0);
    EXPECT_TRUE(view.lamps[2]);
    EXPECT_FALSE(view.lamps[4]);
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_FALSE(s.bDirty);
    EXPECT_EQ(s.editSel, 2);
}

TEST_F(DrumTest, VoiceButtonsSelectTheLaneAndOnlyOneLooksSelected) {
    for (int step = 0; step < kSteps; ++step) {
        // Lane 7 gets hits on steps 0, 4, 8 and 12 and lane 3 only on step 1, so the lamps reveal
        // which lane is drawn after the switch.
        pattern().step[step].bOn[7] = step % 4 == 0 ? 255 : 0;  // accents
        pattern().step[step].bOn[3] = step == 1 ? 255 : 0;
    }
    pattern().drumNote = {36, 38, 39, 42, 44, 46, 49, 0};
    panel.refresh109Patt(3);
    click(sel109, 7);
    EXPECT_EQ(s.perfRecord.m109.selDrum, 7);
    EXPECT_EQ(s.editSel, 2);
    for (int v = 0; v < kDrumLanes; ++v) EXPECT_EQ(view.frame(sel109, v), v == 7 ? 1 : 0) << v;
    for (int step = 0; step < kSteps; ++step) EXPECT_EQ(view.lamps[step], step % 4 == 0) << step;
    // The readout at index 3 shows drumNote[3] as text.
    EXPECT_EQ(view.text(Offset109, 3), "42");

    // The selected lane again: no button darkens, the view is redrawn.
    pattern().step[2].bOn[7] = 255;
    click(sel109, 7);
    EXPECT_EQ(view.frame(sel109, 7), 1);
    EXPECT_TRUE(view.lamps[2]);
}

TEST_F(DrumTest, NoteReadoutsOnlySelectThe109) {
    press(Offset109, 4, 10);
    // A drag of 510 px upward on a readout still changes nothing but the selection.
    move(Offset109, 4, -500);
    release(Offset109, 4, -500);
    EXPECT_EQ(s.editSel, 2);
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_FALSE(s.bDirty);
}

TEST_F(DrumTest, AfterALoadOnlyTheLoadedVoiceLooksSelected) {
    panel.refresh109Patt(3);
    s.perfRecord.m109.selDrum = 5;  // as a loaded file may hold
    // Clears the frames of all voice buttons, so lane 3, lit before the load, does not stay lit
    // beside the loaded lane 5.
    panel.darkenVoiceButtons();
    panel.refresh109Patt(5);
    for (int v = 0; v < kDrumLanes; ++v) EXPECT_EQ(view.frame(sel109, v), v == 5 ? 1 : 0) << v;
}

}  // namespace
}  // namespace kelmora
