/*
 * Tests of the 103 step editor on the performance panel. The fixture points module 1 at bank 2,
 * pattern 5 and edit step 9. Each test writes that step and clears the call log and dirty flag. It
 * then drives the panel through clicks, double clicks or direct handler calls. Finally it checks
 * the stored step, the engine calls (log entries ending in "32"), the view frames, the dirty flag
 * and editSel. In song mode the step must stay unchanged, while choosing the module and the edit
 * step still works.
 */
#include "editing_fixture.h"

namespace kelmora {
namespace {

using enum Control;
using test::Call;

// 103B's edit step 9 of bank 2, pattern 5: the engine knows it as (1, 2, 5, 9).
struct BassLineTest : test::EditingTest {
    BassLineTest() {
        Module103& module = s.perfRecord.m103[1];
        module.currBank = 2;
        module.currPatt = 5;
        module.editStep = 9;
    }
    // The step the edits target, read straight from the record so each case can set it before the
    // click and inspect it after; patternIndex(2, 5) must match the bank and pattern the
    // constructor chose.
    Step103& step() { return s.perfRecord.m103[1].pattern[patternIndex(2, 5)].step[9]; }
    // The first four arguments are the module, bank, pattern and step the panel must pass, so an
    // edit aimed at the wrong step shows up as a mismatch in the call list.
    static Call at(const char* name, int value) { return {name, {1, 2, 5, 9, value}}; }
};

TEST_F(BassLineTest, KeysSetTheNoteOrGateTheStepAndLightTheirKey) {
    struct Case {
        int16_t note;
        int16_t noteOn;
        int key;
        int16_t noteAfter;
        int16_t noteOnAfter;
        std::vector<Call> calls;
        int row;
    };
    const Case cases[] = {
        // The step's own key makes a rest and back; the note stays, the engine hears the gate.
        {4, kTrue, 4, 4, kFalse, {at("Set103NoteOn32", kFalse)}, kRestRow},
        {4, kFalse, 4, 4, kTrue, {at("Set103NoteOn32", kTrue)}, 4},
        // Another key on a rest sets the note and makes it sound in one press.
        {4, kFalse, 7, 7, kTrue, {at("Set103Note32", 7), at("Set103NoteOn32", kTrue)}, 7},
        {12, kTrue, 0, 0, kTrue, {at("Set103Note32", 0), at("Set103NoteOn32", kTrue)}, 0},
    };
    for (const Case& c : cases) {
        // Accent is set on and checked afterwards, so a key press that rewrote the whole step
        // instead of just its note and gate would fail.
        step() = {.note = c.note, .noteOn = c.noteOn, .accent = kTrue};
        // Clearing the flag and the log for each case keeps one case's results out of the next
        // case's checks.
        s.bDirty = false;
        t.log.clear();
        panel.set103Note(1, c.key);
        EXPECT_EQ(step().note, c.noteAfter) << c.note << " " << c.key;
        EXPECT_EQ(step().noteOn, c.noteOnAfter) << c.note << " " << c.key;
        EXPECT_EQ(step().accent, kTrue);
        EXPECT_EQ(engineCalls(), c.calls) << c.note << " " << c.key;
        // The keys readout shows the note's row when the step sounds and kRestRow when it is a
        // rest, as the first case shows.
        EXPECT_EQ(view.frame(keys, 1), c.row);
        EXPECT_TRUE(s.bDirty);
    }
}

TEST_F(BassLineTest, OctaveAndAccentButtonsToggleWithTheirEngineCalls) {
    struct Flags {
        int16_t up;
        int16_t down;
        int16_t accent;
    };
    enum Op { Down, Up, Accent };
    struct Case {
        Flags before;
        Op op;
        Flags after;
        std::vector<Call> calls;
    };
    const Flags middle{kFalse, kFalse, kFalse};
    const Flags low{kFalse, kTrue, kFalse};
    const Flags high{kTrue, kFalse, kFalse};
    const Flags accented{kFalse, kFalse, kTrue};
    const Case cases[] = {
        {middle, Down, low, {at("Set103Down32", kTrue)}},
        {low, Down, middle, {at("Set103Down32", kFalse)}},
        // A high step goes to the middle, never straight to the other octave.
        {high, Down, middle, {at("Set103Down32", kFalse), at("Set103Up32", kFalse)}},
        {middle, Up, high, {at("Set103Up32", kTrue)}},
        {high, Up, middle, {at("Set103Up32", kFalse)}},
        {low, Up, middle, {at("Set103Up32", kFalse), at("Set103Down32", kFalse)}},
        {middle, Accent, accented, {at("Set103Accent32", kTrue)}},
        {accented, Accent, middle, {at("Set103Accent32", kFalse)}},
    };
    for (const Case& c : cases) {
        step() = {.note = 3,
                  .noteOn = kTrue,
                  .up = c.before.up,
                  .down = c.before.down,
                  .accent = c.before.accent};
        // Draws the before flags first, so the frame checks below prove the click redrew them
        // rather than finding frames left over from the previous case.
        panel.refresh103Patt(1);
        s.bDirty = false;
        t.log.clear();
        if (c.op == Down) panel.downClick(1);
        if (c.op == Up) panel.upClick(1);
        if (c.op == Accent) panel.accentClick(1);
        // The case's position in the array, from its address, labels any failure.
        const int n = static_cast<int>(&c - cases);
        EXPECT_EQ(step().up, c.after.up) << n;
        EXPECT_EQ(step().down, c.after.down) << n;
        EXPECT_EQ(step().accent, c.after.accent) << n;
        EXPECT_EQ(engineCalls(), c.calls) << n;
        EXPECT_EQ(view.frame(up, 1), flagFrame(c.after.up)) << n;
        EXPECT_EQ(view.frame(down, 1), flagFrame(c.after.down)) << n;
        EXPECT_EQ(view.frame(accent, 1), flagFrame(c.after.accent)) << n;
        EXPECT_TRUE(s.bDirty);
    }
}

TEST_F(BassLineTest, EveryClickOfADoubleClickCountsAsOnePress) {
    // The click on key 7 sets note 7 and gates it on, like the third key case; the double-click
    // event is a second press on the same key, which turns the step into a rest.
    step() = {.note = 4, .noteOn = kTrue};
    click(sel103BButton, 7);
    panel.DblClick(sel103BButton, 7);
    EXPECT_EQ(step().note, 7);
    EXPECT_EQ(step().noteOn, kFalse);  // a rest on the new note
    EXPECT_EQ(view.frame(keys, 1), kRestRow);

    // Accent starts off: the click turns it on and the double-click event turns it off again.
    click(accent, 1);
    panel.DblClick(accent, 1);
    EXPECT_EQ(step().accent, kFalse);

    // From high, the first press goes to the middle and the second goes to low, following the
    // octave cases.
    step().up = kTrue;
    click(down, 1);
    panel.DblClick(down, 1);
    EXPECT_EQ(step().up, kFalse);  // high to middle, then middle to low
    EXPECT_EQ(step().down, kTrue);
    EXPECT_EQ(s.editSel, 1);
}

TEST_F(BassLineTest, SongModeRefusesEditsButStillSelectsTheModuleAndTheStep) {
    // Both with song recording off and on, since neither may allow an edit.
    for (bool recording : {false, true}) {
        s.bSongMode = true;
        s.song.bSongRec = recording;
        step() = {.note = 4, .noteOn = kTrue};
        const Step103 before = step();
        s.editSel = 0;
        s.bDirty = false;
        t.log.clear();
        // Every editing control is tried, including a key and a key double click; none may touch
        // the step, call the engine or set the dirty flag, yet each still selects module 1.
        for (Control c : {accent, up, down}) click(c, 1);
        click(sel103BButton, 2);
        panel.DblClick(sel103BButton, 3);
        EXPECT_EQ(step().note, before.note);
        EXPECT_EQ(step().up, before.up);
        EXPECT_EQ(step().down, before.down);
        EXPECT_EQ(step().accent, before.accent);
        EXPECT_TRUE(engineCalls().empty());
        EXPECT_FALSE(s.bDirty);
        EXPECT_EQ(s.editSel, 1);

        s.editSel = 0;
        click(step103B, 12);
        EXPECT_EQ(s.perfRecord.m103[1].editStep, 12);
        EXPECT_EQ(view.frame(step103, 1), 12);
        EXPECT_EQ(s.editSel, 1);
        // Puts the edit step back to 9 so the second pass edits the same step that step() reads.
        s.perfRecord.m103[1].editStep = 9;
    }
}

TEST_F(BassLineTest, StepButtonsChooseTheEditStepWithoutEngineOrChange) {
    // Module 0's first pattern, filled so the redraw after choosing step 14 has a note, an octave
    // and an accent to show.
    Pattern103& p = s.perfRecord.m103[0].pattern[0];
    p.step[14] = {.note = 9, .noteOn = kTrue, .down = kTrue, .accent = kTrue};
    s.bPlaying = true;
    // Playback is on to show that choosing a step sends nothing to the engine even while playing.
    click(step103A, 14);
    panel.DblClick(step103A, 3);  // no double-click handler
    EXPECT_EQ(s.perfRecord.m103[0].editStep, 14);
    EXPECT_EQ(view.frame(step103, 0), 14);
    // The readouts follow the chosen step: the keys frame is its note 9, and the down and accent
    // frames are lit.
    EXPECT_EQ(view.frame(keys, 0), 9);
    EXPECT_EQ(view.frame(down, 0), 1);
    EXPECT_EQ(view.frame(accent, 0), 1);
    EXPECT_TRUE(engineCalls().empty());
    EXPECT_FALSE(s.bDirty);
}

}  // namespace
}  // namespace kelmora
