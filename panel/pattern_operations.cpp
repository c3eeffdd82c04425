/*
 * Each operation reads module m's current bank and pattern through the clamped helpers below and
 * edits the record in place through a reference into it. It then sends the engine the changed
 * fields one call at a time; the rotation instead sends the whole pattern at once. Modules 0 and 1
 * are bass lines held in m103, and module 2 is the 109 in m109, whose edits act on the selected
 * lane's note or hits. Every random draw comes from the session's shared RandomNumbers.
 */
#include <algorithm>
#include <string>

#include "core/engine_link.h"
#include "core/module_state.h"
#include "performance_panel.h"

// Edits of a module's current pattern as a whole: loop point, rotation, transposition and the
// four randomizers. Each writes the record, tells the engine and redraws the module.

namespace kelmora {
namespace {

using enum Control;

// The highest note of a bass-line step; transposition clamps to it, and randPitch caps each draw
// at it.
constexpr int kTopNote = 12;
// Drum notes stay in 0..127; both transposition and randPitch keep them there.
constexpr int kTopDrumNote = 127;

// Only the randomizers check this, and they return at once for any other m.
bool isModule(int m) {
    return m >= 0 && m < kModules;
}

// Module m's current bank and pattern, kept inside the module.
PatternChoice current(const PerfRecord& r, int m) {
    // A stored bank byte of 5, for example, is read as bank 3, so the pattern index stays inside
    // the array.
    const PatternChoice c = currentChoice(r, m);
    return {std::min<uint8_t>(c.bank, 3), std::min<uint8_t>(c.patt, 7)};
}

// The reference points straight into the record, so writes through it change the stored pattern; m
// must be 0 or 1 to index m103.
Pattern103& current103(PerfRecord& r, int m) {
    const PatternChoice c = current(r, m);
    return r.m103[m].pattern[patternIndex(c.bank, c.patt)];
}

Pattern109& current109(PerfRecord& r) {
    const PatternChoice c = current(r, 2);
    return r.m109.pattern[patternIndex(c.bank, c.patt)];
}

// This can be the last lane, which on the 109 lies past the drum voices; transposePatt returns for
// such a lane.
int selectedLane(const PerfRecord& r) {
    return std::min<int>(r.m109.selDrum, kDrumLanes - 1);
}

int16_t flagOf(bool set) {
    return set ? kTrue : kFalse;
}

}  // namespace

// The loop point is stored 0-based and shown 1-based. At 0 with delta -1 it stays 0 and the
// readout shows 1; the clamp keeps it inside 0..kSteps-1.
void PerformancePanel::editLoop(int m, int delta) {
    PerfRecord& r = session_.perfRecord;
    const PatternChoice c = current(r, m);
    int16_t& loopPoint = m < 2 ? current103(r, m).loopPoint : current109(r).loopPoint;
    loopPoint = static_cast<int16_t>(std::clamp(loopPoint + delta, 0, kSteps - 1));
    if (m < 2) {
        engine_.Set103Loop32(m, c.bank, c.patt, loopPoint);
    } else {
        engine_.Set109Loop32(c.bank, c.patt, loopPoint);
    }
    showNumber(LoopPt, m, loopPoint + 1);
}

void PerformancePanel::editMovePatt(int m, int direction) {
    PerfRecord& r = session_.perfRecord;
    const PatternChoice c = current(r, m);
    // Every step moves, those past the loop point too; the pattern's other fields stay.
    auto rotate = [direction](auto& steps) {
        auto moved = steps;
        // A direction of +1 moves step i to i+1, and the last step wraps to step 0. The copy is
        // needed because writing in place would overwrite steps before they are read.
        for (int i = 0; i < kSteps; ++i) moved[(i + direction + kSteps) % kSteps] = steps[i];
        steps = moved;
    };
    if (m < 2) {
        rotate(current103(r, m).step);
    } else {
        rotate(current109(r).step);
    }
    // The whole pattern is sent because every step changed.
    sendPattToEngine(*core_, m, c.bank, c.patt);
    if (m < 2) {
        refresh103Patt(m);
    } else {
        refresh109Patt(r.m109.selDrum);
    }
}

void PerformancePanel::transposePatt(int m, int delta) {
    PerfRecord& r = session_.perfRecord;
    const PatternChoice c = current(r, m);
    // On the 109 only the selected voice's note moves, and the readout text carries a leading
    // blank that numberShown skips when comparing.
    if (m == 2) {
        const int lane = selectedLane(r);
        if (lane >= kDrumVoices) return;
        int16_t& note = current109(r).drumNote[lane];
        note = static_cast<int16_t>(std::clamp(note + delta, 0, kTopDrumNote));
        engine_.Set109DrumNote32(c.bank, c.patt, lane, note);
        view_.setText(Offset109, lane, " " + std::to_string(note));
        return;
    }
    for (int s = 0; s < kSteps; ++s) {
        Step103& step = current103(r, m).step[s];
        auto bothClear = [&] {
            step.up = kFalse;
            step.down = kFalse;
            engine_.Set103Up32(m, c.bank, c.patt, s, kFalse);
            engine_.Set103Down32(m, c.bank, c.patt, s, kFalse);
        };
        // Example: a note of 2 with delta -5 gives -3. With no octave flag set, the step becomes 9
        // with down set; with up set, it becomes 9 with both flags cleared, back to the middle
        // octave; with down already set, it stays at 0.
        int n = step.note + delta;
        // Below the octave's bottom the step moves an octave down, and above its top an octave
        // up, until the low or high octave's end holds it.
        if (n < 0) {
            if (step.down != kFalse) {
                n = 0;
            } else {
                n += 12;
                if (step.up != kFalse) {
                    bothClear();
                } else {
                    step.down = kTrue;
                    engine_.Set103Down32(m, c.bank, c.patt, s, kTrue);
                }
            }
        }
        // Example: a note of 11 with delta +3 gives 14. Without up set this becomes 2 with up set,
        // or 2 with both flags cleared when down was set; with up already set, it stays at 12.
        if (n > kTopNote) {
            if (step.up != kFalse) {
                n = kTopNote;
            } else {
                n -= 12;
                if (step.down != kFalse) {
                    bothClear();
                } else {
                    step.up = kTrue;
                    engine_.Set103Up32(m, c.bank, c.patt, s, kTrue);
                }
            }
        }
        step.note = static_cast<int16_t>(n);
        // Every step's note is sent, even when it did not change.
        engine_.Set103Note32(m, c.bank, c.patt, s, n);
    }
    refresh103Patt(m);
}

void PerformancePanel::randPitch(int m) {
    if (!isModule(m)) return;
    PerfRecord& r = session_.perfRecord;
    RandomNumbers& random = session_.randomNumbers;
    const PatternChoice c = current(r, m);
    if (m == 2) {
        const int lane = selectedLane(r);
        int16_t& note = current109(r).drumNote[lane];
        // The min keeps any draw above 127 at 127.
        note = static_cast<int16_t>(std::min(randomTimes(random, 128), kTopDrumNote));
        engine_.Set109DrumNote32(c.bank, c.patt, lane, note);
        refresh109Patt(r.m109.selDrum);
        return;
    }
    for (int s = 0; s < kSteps; ++s) {
        Step103& step = current103(r, m).step[s];
        // Any draw above 12 is held at 12, the top key.
        step.note = static_cast<int16_t>(std::min(randomTimes(random, 13), kTopNote));
        engine_.Set103Note32(m, c.bank, c.patt, s, step.note);
    }
    refresh103Patt(m);
}

void PerformancePanel::RandNote(int m) {
    if (!isModule(m)) return;
    // On the 109 this randomizes the selected lane's hits; on a bass line the lane is unused and
    // each step's noteOn is drawn.
    randomHalves(m, selectedLane(session_.perfRecord), &Step103::noteOn, &Engine::Set103NoteOn32);
}

void PerformancePanel::randAccent(int m) {
    if (!isModule(m)) return;
    // On the 109 the accent lane, whichever lane is selected.
    randomHalves(m, kDrumLanes - 1, &Step103::accent, &Engine::Set103Accent32);
}

// One draw per step, with the redraw done once after the loop. On the bass lines, the member
// pointer picks the step's flag and the member-function pointer picks the matching engine call.
void PerformancePanel::randomHalves(int m, int lane, int16_t Step103::*flag, StepCall send) {
    PerfRecord& r = session_.perfRecord;
    const PatternChoice c = current(r, m);
    for (int s = 0; s < kSteps; ++s) {
        // Set when the number lies above one half.
        const bool set = randomTimes(session_.randomNumbers, 1) == 1;
        if (m == 2) {
            uint8_t& hit = current109(r).step[s].bOn[lane];
            // A hit is stored as 255 or 0; showStoredHit treats any non-zero value as lit.
            hit = set ? 255 : 0;
            engine_.Set109bOn32(c.bank, c.patt, s, lane, hit);
        } else {
            Step103& step = current103(r, m).step[s];
            step.*flag = flagOf(set);
            (engine_.*send)(m, c.bank, c.patt, s, step.*flag);
        }
    }
    if (m == 2) {
        refresh109Patt(r.m109.selDrum);
    } else {
        refresh103Patt(m);
    }
}

void PerformancePanel::randoctave(int m) {
    // Only the bass lines have octaves.
    if (m != 0 && m != 1) return;
    PerfRecord& r = session_.perfRecord;
    const PatternChoice c = current(r, m);
    for (int s = 0; s < kSteps; ++s) {
        Step103& step = current103(r, m).step[s];
        // 0 and 3 share the middle octave, so up, down and neither are equally likely.
        const int32_t k = randomTimes(session_.randomNumbers, 3);
        step.up = flagOf(k == 1);
        step.down = flagOf(k == 2);
        // Both flags are sent for every step, so any octave the step had before is replaced.
        engine_.Set103Up32(m, c.bank, c.patt, s, step.up);
        engine_.Set103Down32(m, c.bank, c.patt, s, step.down);
    }
    refresh103Patt(m);
}

}  // namespace kelmora
