#include <algorithm>

#include "performance_panel.h"

// Editing a bass line's edit step: the step buttons choose it, the keys set its note or make it
// a rest, three buttons toggle its accent and octave. Each edit writes the record, then tells
// the engine the same value at the same coordinates, then redraws.

namespace kelmora {
namespace {

using enum Control;

// Module m's edit step and the coordinates the engine knows it by.
struct EditedStep {
    Step103& step;
    int32_t m;
    int32_t bank;
    int32_t patt;
    int32_t s;
};

EditedStep editedStep(PerfRecord& r, int m) {
    Module103& module = r.m103[m];
    // Records are checked where they come in; the clamps only keep the indexes inside.
    const int bank = std::min<int>(module.currBank, 3);
    const int patt = std::min<int>(module.currPatt, 7);
    const int s = std::min<int>(module.editStep, kSteps - 1);
    return {module.pattern[patternIndex(bank, patt)].step[s], m, bank, patt, s};
}

}  // namespace

void PerformancePanel::step103Click(int m, int s) {
    session_.perfRecord.m103[m].editStep = static_cast<uint8_t>(s);
    refresh103Patt(m);
}

void PerformancePanel::set103Note(int m, int key) {
    const EditedStep e = editedStep(session_.perfRecord, m);
    session_.bDirty = true;
    if (e.step.note == key) {
        // The step's own key gates it and keeps the note.
        e.step.noteOn = e.step.noteOn == kFalse ? kTrue : kFalse;
        engine_.Set103NoteOn32(e.m, e.bank, e.patt, e.s, e.step.noteOn);
    } else {
        e.step.note = static_cast<int16_t>(key);
        e.step.noteOn = kTrue;
        engine_.Set103Note32(e.m, e.bank, e.patt, e.s, key);
        engine_.Set103NoteOn32(e.m, e.bank, e.patt, e.s, kTrue);
    }
    showFrame(keys, m, e.step.noteOn != kFalse ? key : kRestRow);
}

void PerformancePanel::accentClick(int m) {
    const EditedStep e = editedStep(session_.perfRecord, m);
    e.step.accent = e.step.accent == kFalse ? kTrue : kFalse;
    engine_.Set103Accent32(e.m, e.bank, e.patt, e.s, e.step.accent);
    showFrame(accent, m, flagFrame(e.step.accent));
    session_.bDirty = true;
}

// The two octave buttons mirror each other: a press sets its own flag on a middle step, clears
// it when set, and takes a step in the other octave back to the middle, so the flags are never
// set together.
void PerformancePanel::downClick(int m) {
    octaveClick(m, false);
}

void PerformancePanel::upClick(int m) {
    octaveClick(m, true);
}

void PerformancePanel::octaveClick(int m, bool isUp) {
    const EditedStep e = editedStep(session_.perfRecord, m);
    session_.bDirty = true;
    int16_t& own = isUp ? e.step.up : e.step.down;
    int16_t& other = isUp ? e.step.down : e.step.up;
    auto send = [&](bool upFlag, int16_t flag) {
        if (upFlag) {
            engine_.Set103Up32(e.m, e.bank, e.patt, e.s, flag);
        } else {
            engine_.Set103Down32(e.m, e.bank, e.patt, e.s, flag);
        }
    };
    if (own != kFalse) {
        own = kFalse;
        send(isUp, kFalse);
    } else if (other == kFalse) {
        own = kTrue;
        send(isUp, kTrue);
    } else {
        own = kFalse;
        other = kFalse;
        send(isUp, kFalse);
        send(!isUp, kFalse);
        showFrame(isUp ? down : up, m, 0);
    }
    showFrame(isUp ? up : down, m, flagFrame(own));
}

}  // namespace kelmora
