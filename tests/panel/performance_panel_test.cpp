/*
 * Checks the performance panel's drawing against a fake view: the module selected for editing and
 * how its plate and LED bar show it, the start-up state, knob and tempo frames, the tempo refresh
 * and the 103 and 109 pattern readouts. Each test drives a PerformancePanel built over the fake
 * view and a test core's session, engine and pump. It then reads frames, texts, lamps and the
 * write count back from the view. Several readouts are written only when the shown value differs,
 * so some tests preset view contents and count writes.
 */
#include "panel/performance_panel.h"

#include <gtest/gtest.h>

#include "panel/performance_panel.h"
#include "core/defaults.h"
#include "fake_panel_view.h"
#include "test_core.h"

namespace kelmora {
namespace {

using enum Control;

struct PanelTest : ::testing::Test {
    std::array<int, 3> frames(Control c) const {
        return {view.frame(c, 0), view.frame(c, 1), view.frame(c, 2)};
    }

    test::TestCore t;
    Session& s = *t.session;
    test::FakePanelView view;
    // Declared after t and view because members are built in order, and the panel takes both the
    // view and the session that t owns.
    kelmora::PerformancePanel panel{view, s, t.engine, t.pump};
};

TEST_F(PanelTest, SelectingTheEditedModuleDrawsNothing) {
    s.editSel = 1;
    // editSel is already 1, so the panel has nothing to change.
    panel.setEditSel(1);
    EXPECT_EQ(view.writes, 0);
}

TEST_F(PanelTest, SelectionWhileStoppedLightsThePlateAndMovesEveryLedBar) {
    s.moduleStep = {3, 7, 11};
    view.frames[{SelEditPicture, 1}] = 1;
    view.frames[{SelEditPicture, 2}] = 1;
    panel.setEditSel(1);
    EXPECT_EQ(s.editSel, 1);
    EXPECT_EQ(frames(SelEditPicture), (std::array{1, 0, 1}));
    // Only the selected module's bar adds 16 to its step, 16 + 7 for module 1; the others show
    // their steps 3 and 11.
    EXPECT_EQ(frames(LEDBar), (std::array{3, 16 + 7, 11}));
}

TEST_F(PanelTest, SelectionWhilePlayingLeavesTheLedBarsToTheNextStep) {
    s.moduleStep = {3, 7, 11};
    s.bPlaying = true;
    panel.setEditSel(2);
    EXPECT_EQ(frames(SelEditPicture), (std::array{1, 1, 0}));
    // While playing the bars keep the view's untouched 0s.
    EXPECT_EQ(frames(LEDBar), (std::array{0, 0, 0}));
    EXPECT_EQ(view.writes, 2);  // the two plates that changed
}

TEST_F(PanelTest, SectionsAndLedBarsSelectTheirModuleOnClickAndDoubleClick) {
    struct Case {
        Control control;
        int index;
        int selects;
    };
    // Section i and LED bar i select module i, and the 109's section selects module 2; the whole
    // table runs once for clicks and once for double clicks.
    const Case cases[] = {{ediSel, 1, 1}, {LEDBar, 0, 0}, {ediSel, 2, 2}, {LEDBar, 1, 1},
                          {edi109, 0, 2}, {ediSel, 0, 0}, {LEDBar, 2, 2}};
    for (bool dbl : {false, true}) {
        for (const Case& c : cases) {
            if (dbl) {
                panel.DblClick(c.control, c.index);
            } else {
                panel.Click(c.control, c.index);
            }
            EXPECT_EQ(s.editSel, c.selects) << controlInfo(c.control).name << c.index;
            // The selected plate shows frame 0 and the next one round shows 1.
            EXPECT_EQ(view.frame(SelEditPicture, c.selects), 0);
            EXPECT_EQ(view.frame(SelEditPicture, (c.selects + 1) % 3), 1);
        }
    }
}

TEST_F(PanelTest, AfterStartUpOnly103AIsLit) {
    Core core{s,        t.engine,  panel,       t.mainWindow,   t.pump,
              t.midiIn, t.midiOut, t.midiSetup, t.folder.path()};
    panel.loadKnobs();
    loadPanel(core);
    EXPECT_EQ(s.editSel, 0);
    EXPECT_EQ(frames(SelEditPicture), (std::array{0, 1, 1}));
    // Module 0 is selected at step 0, so its bar shows 16 + 0.
    EXPECT_EQ(frames(LEDBar), (std::array{16, 0, 0}));
    // 42 is knobFrame(100), as the next test checks.
    for (int k = 12; k < kKnobs; ++k) EXPECT_EQ(view.frame(knobSprite, k), 42) << k;
    EXPECT_EQ(view.text(tempoBPM, 0), "140");
    EXPECT_EQ(view.text(UserTitle, 12), "BDrum");
}

TEST(KnobFrames, FollowValueAndTempo) {
    // Values 0 to 127 and tempos 40 to 240 both spread over frames 0 to 53.
    const std::pair<int, int> knobs[] = {{0, 0}, {64, 27}, {100, 42}, {127, 53}};
    for (auto [value, frame] : knobs) EXPECT_EQ(knobFrame(value), frame) << value;
    const std::pair<int, int> tempos[] = {{40, 0}, {140, 26}, {240, 53}};
    for (auto [tempo, frame] : tempos) EXPECT_EQ(tempoFrame(tempo), frame) << tempo;
}

TEST_F(PanelTest, RefreshTempoClampsShowsAndFlagsAChangeOnlyWhilePlaying) {
    s.perfRecord.tempo = 300;
    panel.refreshTempo();
    EXPECT_EQ(s.perfRecord.tempo, 240);
    EXPECT_EQ(view.frame(knobTempo, 0), 53);
    EXPECT_EQ(view.text(tempoBPM, 0), "240");
    EXPECT_EQ(s.drawBudget, 31);  // ((60000 \ 240) \ 4) \ 2
    EXPECT_TRUE(s.bDirty);
    // Stopped, tempoChanged stays kFalse; once playing it is set.
    EXPECT_EQ(s.perfRecord.tempoChanged, kFalse);

    s.bPlaying = true;
    // 12 lies below the range and is clamped to 40.
    s.perfRecord.tempo = 12;
    panel.refreshTempo();
    EXPECT_EQ(view.text(tempoBPM, 0), "40");
    EXPECT_EQ(s.drawBudget, 187);
    EXPECT_EQ(s.perfRecord.tempoChanged, kTrue);
}

TEST_F(PanelTest, Refresh103PattShowsTheEditStep) {
    Module103& module = s.perfRecord.m103[1];
    module.currBank = 2;
    module.currPatt = 5;
    module.editStep = 9;
    Pattern103& p = module.pattern[patternIndex(2, 5)];
    p.step[9] = {
        .note = 4, .noteOn = kFalse, .up = kTrue, .down = kFalse, .spare = 0, .accent = kTrue};
    p.loopPoint = 15;
    p.patch = -1;
    view.texts[{PatchID, 1}] = "NONE";

    panel.refreshCurrBankPatt(1);
    // Module 1's current digit, frame 2, shows 8 * 2 + 5 = 21.
    EXPECT_EQ(view.frame(DigitPatt, 2), 21);
    EXPECT_EQ(view.frame(keys, 1), 13);  // a rest lights no key
    EXPECT_EQ(view.frame(accent, 1), 1);
    EXPECT_EQ(view.frame(up, 1), 1);
    EXPECT_EQ(view.frame(down, 1), 0);
    EXPECT_EQ(view.frame(step103, 1), 9);
    // Loop point 15 is shown one-based.
    EXPECT_EQ(view.text(LoopPt, 1), "16");
    // With patch -1 the preset "NONE" text is left as it was.
    EXPECT_EQ(view.text(PatchID, 1), "NONE");

    p.step[9].noteOn = kTrue;
    p.patch = 0;  // reads like "NONE", so it is written
    panel.refresh103Patt(1);
    EXPECT_EQ(view.frame(keys, 1), 4);
    EXPECT_EQ(view.text(PatchID, 1), "0");
}

TEST_F(PanelTest, Refresh109PattWritesOnlyWhatChanged) {
    Module109& drums = s.perfRecord.m109;
    drums.selDrum = 7;
    Pattern109& p = drums.pattern[0];
    p.step[3].bOn[7] = 255;
    p.step[5].bOn[0] = 255;  // another lane: stays dark
    p.drumNote = {36, 38, 39, 42, 44, 46, 48, 0};
    p.loopPoint = 11;
    view.lamps[4] = true;
    view.texts[{Offset109, 0}] = " 36";  // a blank in front reads as the same number

    panel.refresh109Patt(7);
    // The button of the selected drum, 7, is lit.
    EXPECT_EQ(view.frame(sel109, 7), 1);
    std::array<bool, 16> lit{};
    lit[3] = true;
    EXPECT_EQ(view.lamps, lit);
    EXPECT_EQ(view.text(Offset109, 0), " 36");
    EXPECT_EQ(view.text(Offset109, 6), "48");
    // LoopPt 2 is the 109's readout: loop point 11 shown as 12.
    EXPECT_EQ(view.text(LoopPt, 2), "12");
    // Notes 38 to 48 go to readouts 1 to 6; readout 0 already reads 36, and drum 7's note 0
    // matches the empty text, which reads as 0. Lamp 3 is lit and lamp 4 put out.
    EXPECT_EQ(view.writes, 1 + 2 + 6 + 1);  // button, two lamps, six notes, loop
}

TEST(ReadoutNumbers, ReadLikeTheirText) {
    EXPECT_EQ(numberShown("16"), 16);
    // Leading blanks are skipped, while text without a number, and empty text, read as 0.
    EXPECT_EQ(numberShown("  36"), 36);
    EXPECT_EQ(numberShown("-1"), -1);
    EXPECT_EQ(numberShown("NONE"), 0);
    EXPECT_EQ(numberShown(""), 0);
}

}  // namespace
}  // namespace kelmora
