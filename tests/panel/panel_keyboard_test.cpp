/*
 * Google tests of how PerformancePanel turns key presses into operations. KeyboardPanel overrides
 * the operations the keys reach so they only write to the shared call log. The fixture installs a
 * key map in which each mapped key names a module and a pattern. Each test feeds Form_KeyDown and
 * Form_KeyUp, then compares the log and the session flags. PageKeyTest adds a playing song, so the
 * bar keys' pausing and restarting of the engine clock shows as timer calls in the same log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/knob_automation.h"
#include "fake_panel_view.h"
#include "panel/key_codes.h"
#include "panel/performance_panel.h"
#include "test_core.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

// The panel with the operations the keys reach recorded instead of run.
class KeyboardPanel : public PerformancePanel {
public:
    // log_ is the TestCore's own log, so these recorded operations sit among the engine calls, and
    // tests filter them by name.
    KeyboardPanel(PanelView& view, test::TestCore& t)
        : PerformancePanel(view, *t.session, t.engine, t.pump), log_(t.log) {}
    void selPatt(int m, int p) override { log_.add("selPatt", {m, p}); }
    void bankClick(int m, int b) override { log_.add("bankClick", {m, b}); }
    void editLoop(int m, int delta) override { log_.add("editLoop", {m, delta}); }
    void editMovePatt(int m, int d) override { log_.add("editMovePatt", {m, d}); }
    void transposePatt(int m, int delta) override { log_.add("transposePatt", {m, delta}); }
    void setEditSel(int n) override { log_.add("setEditSel", {n}); }
    void refreshTempo() override { log_.add("refreshTempo"); }
    void playButton() override { log_.add("playButton"); }

private:
    // Refers to the fixture's TestCore log. TestCore is declared before the panel, so it outlives
    // this object.
    test::CallLog& log_;
};

// The key map is indexed by key code minus '0' and holds {module, pattern}. {-1, -1} marks a key
// that selects nothing.
struct PanelKeyboardTest : ::testing::Test {
    PanelKeyboardTest() {
        panel.setCore(core, delayWatch);
        panel.setNavWatch(navWatch);
        s.perfRecord.tempo = 120;
        // With module 1 selected, the editing keys in the cases act on module 1, and the arrows
        // move the selection to 2 (Left) or 0 (Right).
        s.editSel = 1;
        // Every entry starts unmapped before the entries below are set. For example, 'E' is 69 and
        // '0' is 48, so 'E' lands at index 21.
        s.midiConfig.keyMap.fill({-1, -1});
        s.midiConfig.keyMap['3' - '0'] = {0, 2};
        s.midiConfig.keyMap['7' - '0'] = {0, 6};
        s.midiConfig.keyMap['E' - '0'] = {1, 2};
        s.midiConfig.keyMap['D' - '0'] = {2, 2};
        s.midiConfig.keyMap['M' - '0'] = {2, 5};  // the M key's own action comes first
        s.midiConfig.keyMap['P' - '0'] = {3, 1};  // no such module
        s.midiConfig.keyMap['O' - '0'] = {1, 9};  // no such pattern
    }

    test::TestCore t;
    Session& s = *t.session;
    test::FakePanelView view;
    KeyboardPanel panel{view, t};
    Core core{s,        t.engine,  panel,       t.mainWindow,   t.pump,
              t.midiIn, t.midiOut, t.midiSetup, t.folder.path()};
    test::ManualStopWatch delayWatch;
    test::ManualStopWatch navWatch;
};

TEST_F(PanelKeyboardTest, EachKeyReachesItsOperationInItsStageOnly) {
    constexpr int16_t kNone = 0;
    constexpr int16_t kShift = kShiftMask;
    constexpr int16_t kCtrl = kCtrlMask;
    struct Case {
        int16_t key;
        int16_t shift;
        bool songMode;
        std::vector<Call> calls;
        // Expected bDirty after the key, given that each case starts it at false.
        bool dirty;
    };
    // An empty call list means the key does nothing in that mode with those modifiers. For
    // example, '3' maps to {0, 2}, so it selects pattern 2 of module 0 alone and clicks bank 2
    // with Shift. '7' maps to pattern 6, which Shift does not turn into a bank click. 'M' and
    // Comma do nothing in song mode.
    const Case cases[] = {
        // Stage 1: no modifier.
        {kKeySpace, kNone, false, {{"playButton"}}, false},
        {'L', kNone, false, {{"showPhraseMemorizer"}}, true},
        {'M', kNone, false, {{"editMovePatt", {1, 1}}}, true},
        {'N', kNone, false, {{"editMovePatt", {1, -1}}}, true},
        {'M', kNone, true, {}, false},
        {'X', kNone, true, {{"editLoop", {1, 1}}}, true},
        {'Z', kNone, false, {{"editLoop", {1, -1}}}, true},
        {'3', kNone, false, {{"selPatt", {0, 2}}}, true},
        {'E', kNone, true, {{"selPatt", {1, 2}}}, true},
        {'D', kNone, false, {{"selPatt", {2, 2}}}, true},
        {'P', kNone, false, {}, false},
        {'O', kNone, false, {}, false},
        {'Q', kNone, false, {}, false},
        {kKeyEquals, kNone, false, {{"refreshTempo"}}, false},
        {kKeyPadMinus, kNone, false, {{"refreshTempo"}}, false},
        {kKeyPeriod, kNone, false, {{"transposePatt", {1, 1}}}, true},
        {kKeyComma, kNone, false, {{"transposePatt", {1, -1}}}, true},
        {kKeyComma, kNone, true, {}, false},
        {kKeyLeft, kNone, false, {{"setEditSel", {2}}}, false},
        {kKeyRight, kNone, false, {{"setEditSel", {0}}}, false},
        // The Patch commands mark the document changed when they act, the keys do not.
        {kKeySemicolon, kNone, true, {{"mnuPatchDec_Click"}}, false},
        {kKeyQuote, kNone, false, {{"mnuPatchInc_Click"}}, false},
        // Stage 2: Shift alone; the entry's pattern is the bank.
        {'3', kShift, false, {{"bankClick", {0, 2}}}, true},
        {'E', kShift, true, {{"bankClick", {1, 2}}}, true},
        {'7', kShift, false, {}, false},
        {'O', kShift, false, {}, false},
        {kKeySpace, kShift, false, {}, false},
        // "+" on the main keyboard is Shift with "=".
        {kKeyEquals, kShift, true, {{"refreshTempo"}}, false},
        {kKeyMinus, kShift, false, {}, false},
        // Other modifiers: only stage 3.
        {'3', kCtrl, false, {}, false},
        {'3', kAltMask, false, {}, false},
        {'3', kShift | kCtrl, false, {}, false},
        {kKeyLeft, kShift, false, {{"setEditSel", {2}}}, false},
        {kKeyRight, kCtrl | kAltMask, false, {{"setEditSel", {0}}}, false},
        {kKeyPageUp, kNone, false, {}, false},
        {kKeyHome, kNone, false, {}, false},
    };
    // Song mode, the dirty flag and the log are reset for every case, so each case is judged on
    // its own key press.
    for (const Case& c : cases) {
        s.bSongMode = c.songMode;
        s.bDirty = false;
        t.log.clear();
        panel.Form_KeyDown(c.key, c.shift);
        std::vector<Call> calls;
        for (const Call& call : t.log.calls()) {
            // What the mode switch tells the engine and the window is its own affair.
            if (call.name == "setModeMenus" || call.name.ends_with("32")) continue;
            calls.push_back(call);
        }
        // Labels a failing case by key code and shift mask: for example, '3' without modifiers
        // prints 51/0.
        const std::string what = std::to_string(c.key) + "/" + std::to_string(c.shift);
        EXPECT_EQ(calls, c.calls) << what;
        EXPECT_EQ(s.bDirty, c.dirty) << what;
    }
}

// Enter toggles bSongMode even while bPlaying is set. With Shift held, Enter leaves the mode as it
// was.
TEST_F(PanelKeyboardTest, EnterSwitchesTheModeAlsoWhilePlaying) {
    panel.Form_KeyDown(kKeyEnter, 0);
    EXPECT_TRUE(s.bSongMode);
    s.bPlaying = true;
    panel.Form_KeyDown(kKeyEnter, 0);
    EXPECT_FALSE(s.bSongMode);
    panel.Form_KeyDown(kKeyEnter, kShiftMask);
    EXPECT_FALSE(s.bSongMode);
}

TEST_F(PanelKeyboardTest, TempoKeysStepByOneUpToTheEndsAndByTenOntoThem) {
    struct Case {
        int tempo;
        int16_t key;
        int after;
        bool shown;
    };
    // The one-step keys stop at the ends without showing anything, as with = at 240 and minus at
    // 40. The ten-step keys clamp onto an end and still refresh: ] from 235 gives 240, not 245, [
    // from 45 gives 40, not 35, and [ at 40 still shows.
    const Case cases[] = {
        {240, kKeyEquals, 240, false},   {239, kKeyPadPlus, 240, true},
        {40, kKeyMinus, 40, false},      {235, kKeyCloseBracket, 240, true},
        {45, kKeyOpenBracket, 40, true}, {40, kKeyOpenBracket, 40, true},
    };
    for (const Case& c : cases) {
        s.perfRecord.tempo = static_cast<int16_t>(c.tempo);
        t.log.clear();
        panel.Form_KeyDown(c.key, 0);
        EXPECT_EQ(s.perfRecord.tempo, c.after) << c.tempo << "/" << c.key;
        EXPECT_EQ(t.log.named("refreshTempo").size(), c.shown ? 1u : 0u) << c.tempo;
    }
}

TEST_F(PanelKeyboardTest, ShiftAndCtrlHoldTheirModesUntilReleasedOrLostOrAMenuCommand) {
    // Holding Shift sets barJumpExtra to 7 until Shift goes up.
    panel.Form_KeyDown(kKeyShift, kShiftMask);
    EXPECT_EQ(s.song.barJumpExtra, 7);
    panel.Form_KeyUp(kKeyShift, 0);
    EXPECT_EQ(s.song.barJumpExtra, 0);

    panel.Form_KeyDown(kKeyCtrl, kCtrlMask);
    EXPECT_TRUE(panel.bStepInc);
    panel.Form_KeyUp(kKeyCtrl, 0);
    EXPECT_FALSE(panel.bStepInc);

    panel.Form_KeyDown(kKeyCtrl, kCtrlMask);
    // clearStepInc ends the Ctrl mode without any key release.
    panel.clearStepInc();
    EXPECT_FALSE(panel.bStepInc);

    panel.Form_KeyDown(kKeyShift, kShiftMask);
    panel.Form_KeyDown(kKeyCtrl, kShiftMask | kCtrlMask);
    // PressLost ends both held modes at once, while both keys are still down.
    panel.PressLost();
    EXPECT_EQ(s.song.barJumpExtra, 0);
    EXPECT_FALSE(panel.bStepInc);
}

// Song mode at 120 BPM, playing from bar 3.
struct PageKeyTest : PanelKeyboardTest {
    // The tick starts at the beginning of bar 3, so one bar forward lands on 4 * kStepsPerBar.
    PageKeyTest() {
        s.bSongMode = true;
        initKnobAutomation(s.automation.knobAutomation, s.perfRecord.knobValue);
        s.song.songTick = 3 * kStepsPerBar;
        s.bPlaying = true;
        // The press animations of the transport end at their first look at the time.
        delayWatch.advancePerRead = 200;
        t.log.clear();
    }
    // The timer calls show when the engine clock is paused and when it is restarted.
    std::size_t stops() const { return t.log.named("StopKelmoraTimer32").size(); }
    std::vector<Call> starts() const { return t.log.named("StartKelmoraTimer32"); }
};

TEST_F(PageKeyTest, AHeldBarKeyPausesTheClockMovesPerRepeatAndTheReleaseRestartsIt) {
    // The first press while playing pauses the clock once, moves one bar and shows the next button
    // pressed (frame 2).
    panel.Form_KeyDown(kKeyPageUp, 0);
    EXPECT_EQ(stops(), 1u);
    EXPECT_EQ(s.song.songTick, 4 * kStepsPerBar);
    EXPECT_EQ(view.frame(nextButton, 0), 2);
    // The keyboard's auto-repeat.
    panel.Form_KeyDown(kKeyPageUp, 0);
    panel.Form_KeyDown(kKeyPageUp, 0);
    EXPECT_EQ(s.song.songTick, 6 * kStepsPerBar);
    EXPECT_TRUE(s.bPlaying);
    EXPECT_TRUE(starts().empty());

    // The tempo changes during the pause, so the expected SetKelmoraTempo32 shows that the restart
    // reads the tempo at the release.
    s.perfRecord.tempo = 150;
    panel.Form_KeyUp(kKeyPageUp, 0);
    EXPECT_EQ(view.frame(nextButton, 0), 1);
    EXPECT_EQ(starts(), (std::vector<Call>{{"StartKelmoraTimer32", {16, 0}}}));
    EXPECT_EQ(t.log.named("SetKelmoraTempo32"), (std::vector<Call>{{"SetKelmoraTempo32", {150}}}));

    // With Shift held, 8 bars back.
    panel.Form_KeyDown(kKeyShift, kShiftMask);
    // From bar 6, eight bars back would be bar -2, so the tick stops at 0.
    panel.Form_KeyDown(kKeyPageDown, kShiftMask);
    EXPECT_EQ(s.song.songTick, 0);
    panel.Form_KeyUp(kKeyPageDown, kShiftMask);
    EXPECT_EQ(view.frame(prevButton, 0), 1);
    // The second start is this release's restart, so the Shift jump also paused the clock and
    // resumed it.
    EXPECT_EQ(starts().size(), 2u);
}

TEST_F(PageKeyTest, APausedClockRestartsWhateverBecameOfTheRelease) {
    struct Case {
        const char* what;
        std::function<void()> release;
    };
    // Each case ends the hold some other way than a plain release: the press is lost, Ctrl is down
    // at the release, or Check1_Click switches to pattern mode first. In every case the clock must
    // restart exactly once.
    const Case cases[] = {
        {"focus lost", [this] { panel.PressLost(); }},
        {"Ctrl held at the release",
         [this] {
             panel.Form_KeyDown(kKeyCtrl, kCtrlMask);
             panel.Form_KeyUp(kKeyPageUp, kCtrlMask);
         }},
        {"pattern mode by then",
         [this] {
             panel.Check1_Click();
             panel.Form_KeyUp(kKeyPageUp, 0);
         }},
    };
    for (const Case& c : cases) {
        // The Ctrl and Check1 cases leave bStepInc set or song mode off. Either would change what
        // the next case's PageUp does, since with Ctrl the bar keys step without pausing.
        s.bSongMode = true;
        panel.bStepInc = false;
        t.log.clear();
        panel.Form_KeyDown(kKeyPageUp, 0);
        // ASSERT stops the whole test, not only this case, if the press did not pause the clock.
        ASSERT_EQ(stops(), 1u) << c.what;
        c.release();
        EXPECT_EQ(starts().size(), 1u) << c.what;
        // Only once: a release after the loss finds nothing paused.
        panel.Form_KeyUp(kKeyPageUp, 0);
        EXPECT_EQ(starts().size(), 1u) << c.what;
    }
}

TEST_F(PageKeyTest, CtrlMakesTheBarKeysStepAndStopHomeResetsInsertArms) {
    // Not playing, the bar keys have no clock to pause. With Ctrl they move one tick each: one up,
    // then two down to one tick below the bar start.
    s.bPlaying = false;
    panel.Form_KeyDown(kKeyCtrl, kCtrlMask);
    panel.Form_KeyDown(kKeyPageUp, kCtrlMask);
    EXPECT_EQ(s.song.songTick, 3 * kStepsPerBar + 1);
    panel.Form_KeyDown(kKeyPageDown, kCtrlMask);
    panel.Form_KeyDown(kKeyPageDown, kCtrlMask);
    EXPECT_EQ(s.song.songTick, 3 * kStepsPerBar - 1);
    EXPECT_TRUE(t.log.named("StopKelmoraTimer32").empty());
    panel.Form_KeyUp(kKeyCtrl, 0);

    // Insert arms song recording. Shift+Home while playing then stops playback, disarms recording,
    // returns to tick 0 and shows Reset pressed until Home goes up.
    panel.Form_KeyDown(kKeyInsert, 0);
    EXPECT_TRUE(s.song.bSongRec);
    s.bPlaying = true;
    panel.Form_KeyDown(kKeyHome, kShiftMask);
    EXPECT_FALSE(s.bPlaying);
    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(s.song.songTick, 0);
    EXPECT_EQ(view.frame(ResetButton, 0), 2);
    panel.Form_KeyUp(kKeyHome, 0);
    EXPECT_EQ(view.frame(ResetButton, 0), 1);
}

}  // namespace
}  // namespace kelmora
