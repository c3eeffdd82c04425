/*
 * Renders one step on the program side: OldProcessTick copies each module's step into stepLatch,
 * runs the private steps on that copy in a fixed order and writes it back to moduleStep. MIDI goes
 * out through send as soon as each part produces it. Lamps, knob redraws and MIDI polling give way
 * once the draw budget runs out. Tick and display timings feed the debug window's line and maxima.
 */
#include "direct_step_renderer.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/draw_budget.h"
#include "core/knob_automation.h"
#include "core/midi_ports.h"
#include "core/module_state.h"
#include "core/song_position.h"
#include "core/tick_processing.h"
#include "step_renderer.h"

namespace kelmora {
namespace {

Pattern103& currentPattern103(PerfRecord& r, int m) {
    const PatternChoice c = currentChoice(r, m);
    // Bank capped at 3 and pattern at 7, so a stray choice such as bank 5 still reads a stored
    // pattern, here from bank 3.
    return r.m103[m].pattern[patternIndex(std::min<int>(c.bank, 3), std::min<int>(c.patt, 7))];
}

Pattern109& currentPattern109(PerfRecord& r) {
    const PatternChoice c = currentChoice(r, 2);
    return r.m109.pattern[patternIndex(std::min<int>(c.bank, 3), std::min<int>(c.patt, 7))];
}

int stepIndex(int32_t step) {
    // Steps outside 0..kSteps-1 read the nearest end step instead of running past the array.
    return std::clamp<int32_t>(step, 0, kSteps - 1);
}

// The pitch of step `step` of bass line m's current pattern, rests included.
int pitchAt(Session& s, int m, int32_t step) {
    return bassPitch(currentPattern103(s.perfRecord, m).step[stepIndex(step)],
                     s.midiConfig.noteOffset[m]);
}

bool isMidiNote(int pitch) {
    return pitch >= 0 && pitch <= 127;
}

void send(Core& core, const PortMessages& messages) {
    for (const MidiMessage& message : messages) {
        core.midiOut.sendShortMessage(message.bytes[0], message.bytes[1], message.bytes[2]);
    }
}

// " 12", "-3": a number with a blank where a minus sign would go.
std::string shown(int32_t value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

int16_t raisedTo(int16_t maximum, int32_t value) {
    // The value is capped at the int16 maximum before the comparison, so a 70000 ms reading
    // records as 32767 instead of wrapping.
    const auto capped =
        static_cast<int16_t>(std::min<int32_t>(value, std::numeric_limits<int16_t>::max()));
    return std::max(maximum, capped);
}

}  // namespace

void play103Note(Core& core, int m, int step) {
    Session& s = core.session;
    const MidiConfig& c = s.midiConfig;
    const BassOutput output{c.channel[m], c.velocity[m], c.noteOffset[m]};
    BassVoice voice;
    PortMessages out;
    // The module's sixth knob, index 6m+5 (5 or 11), gives the accent level for the step.
    playBassStep(currentPattern103(s.perfRecord, m).step[stepIndex(step)], output,
                 s.perfRecord.knobValue[6 * m + 5], voice, out);
    send(core, out);
}

void play109All(Core& core, int step) {
    Session& s = core.session;
    PerfRecord& r = s.perfRecord;
    std::array<int16_t, kDrumVoices>& drumSounding = s.midiConfig.drumSounding;
    // The drum voices' state lives in midiConfig.drumSounding and the 109's lastDrumNote; it is
    // copied in, updated by playDrumStep and copied back, so the next step knows which voices
    // still sound.
    DrumVoices voices;
    for (int v = 0; v < kDrumVoices; ++v) {
        voices.sounding[v] = drumSounding[v] != kFalse;
        voices.lastNote[v] = r.m109.lastDrumNote[v];
    }
    std::array<uint8_t, kDrumLanes> levels{};
    for (int v = 0; v < kDrumLanes; ++v) levels[v] = static_cast<uint8_t>(r.knobValue[12 + v]);
    PortMessages out;
    playDrumStep(currentPattern109(r), stepIndex(step), s.midiConfig.channel[2], levels, voices,
                 out);
    send(core, out);
    for (int v = 0; v < kDrumVoices; ++v) {
        drumSounding[v] = voices.sounding[v] ? kTrue : kFalse;
        r.m109.lastDrumNote[v] = voices.lastNote[v];
    }
}

void sendPatchChange(Core& core, int channel, int program) {
    if (program < 0) return;
    PortMessages out;
    out.push(programChangeMessage(channel, program));
    send(core, out);
}

DirectStepRenderer::DirectStepRenderer(Core& core, CStopWatch& sinceLastTick,
                                       CStopWatch& displayWatch)
    : core_(core), sinceLastTick_(sinceLastTick), displayWatch_(displayWatch) {}

void DirectStepRenderer::OldProcessTick() {
    Session& s = core_.session;
    const int32_t sinceLast = sinceLastTick_.Elapsed();
    sinceLastTick_.Reset();
    s.bClockUsed = true;
    core_.pump.stopWatch().Reset();
    // Work is done on stepLatch so every part below sees the step being played; moduleStep is
    // written only after takeQueuedPatterns has wrapped the advanced steps.
    for (int m = 0; m < kModules; ++m) s.stepLatch[m] = s.moduleStep[m];

    // Notes end before the song bar is taken, so the comparison uses the step as it stood before a
    // bar change resets it to 0.
    endChangedBassNotes();
    if (s.bSongMode) followSongBar();
    prepareLastNotes();
    play109All(core_, s.stepLatch[2]);
    playBassLine(0);
    playBassLine(1);
    showStepLamps();
    for (int32_t& step : s.stepLatch) ++step;
    const int32_t display = showSongPosition();
    // MIDI input is polled only while draw budget remains, so a slow tick skips it.
    if (withinDrawBudget(core_)) pollMidiInput(core_);
    takeQueuedPatterns();
    for (int m = 0; m < kModules; ++m) s.moduleStep[m] = static_cast<int16_t>(s.stepLatch[m]);
    redrawDirtyKnobs();
    // followSongBar has already advanced songTick, so a multiple of 16 here means a bar has just
    // ended and the readout shows the bar about to begin.
    if (s.bSongMode && s.song.songTick % kStepsPerBar == 0) {
        core_.panel.DisplaySongTime(barOf(s.song.songTick));
    }
    retimeAfterTempoChange(core_);
    const int32_t own = core_.pump.stopWatch().Elapsed();
    s.bClockUsed = false;
    showDebugLine(sinceLast, own, display);
}

// A bass note ends when the step now due has another pitch, be it a note or a rest; the same
// pitch lets it sound on (tied into the next note of that pitch).
void DirectStepRenderer::endChangedBassNotes() {
    Session& s = core_.session;
    for (int m = 0; m < 2; ++m) {
        const uint8_t last = s.perfRecord.m103[m].lastNote;
        // A note-on with velocity 0 ends the last note. Example: last note 60 and the due pitch 60
        // sends nothing; a due pitch of 62 ends 60.
        if (pitchAt(s, m, s.stepLatch[m]) != last) {
            sendNoteOn(core_, s.midiConfig.channel[m], last, 0);
        }
    }
}

// At a bar's first step each module takes the bar's pattern, from its step 0 when the pattern
// changes; while recording, a pattern chosen during the bar is carried into the next one.
void DirectStepRenderer::followSongBar() {
    Session& s = core_.session;
    SongStore& song = s.song;
    updateKnobAutomation(core_, song.bSongRec);
    const int32_t tick = song.songTick;
    if (tick % kStepsPerBar == 0) {
        for (int m = 0; m < kModules; ++m) {
            if (takeSongBar(s, m, tick)) s.stepLatch[m] = 0;
        }
    }
    // The position advances here, so every later part of this tick reads the following song step.
    song.incSongTick();
}

// A pitch outside 0..127 plays as a rest and leaves the last note as it was.
void DirectStepRenderer::prepareLastNotes() {
    Session& s = core_.session;
    for (int m = 1; m >= 0; --m) {
        const int pitch = pitchAt(s, m, s.stepLatch[m]);
        if (isMidiNote(pitch)) s.perfRecord.m103[m].lastNote = static_cast<uint8_t>(pitch);
    }
}

// At the pattern's first step its program, when new, goes out on the record's channel and the
// module's six knobs follow it.
void DirectStepRenderer::playBassLine(int m) {
    Session& s = core_.session;
    Module103& module = s.perfRecord.m103[m];
    if (s.stepLatch[m] == 0) {
        // The voice starts from the module's stored lastPatch, and that store changes only when
        // startBassPattern reports true and its messages were sent.
        BassVoice voice{.lastPatch = module.lastPatch};
        PortMessages out;
        if (startBassPattern(currentPattern103(s.perfRecord, m), {.channel = module.channel}, voice,
                             out)) {
            send(core_, out);
            module.lastPatch = voice.lastPatch;
            for (int k = 6 * m; k < 6 * m + 6; ++k) core_.panel.midiKnobUpdate(k);
        }
    }
    play103Note(core_, m, s.stepLatch[m]);
}

void DirectStepRenderer::showStepLamps() {
    const Session& s = core_.session;
    for (int m = 0; m < kModules; ++m) {
        // The budget is checked per module and the loop stops at the first refusal, so the later
        // modules' lamps stay as they were until a later tick.
        if (!withinDrawBudget(core_)) return;
        core_.panel.setLEDBarFrame(m, s.stepLatch[m] + (m == s.editSel ? kSteps : 0));
    }
}

// Returns the time the updates took.
int32_t DirectStepRenderer::showSongPosition() {
    Session& s = core_.session;
    const SongStore& song = s.song;
    displayWatch_.Reset();
    if (s.bSongMode) {
        const int32_t tick = song.songTick;
        for (int m = 0; m < kModules; ++m) {
            // songTick is already advanced here, so 1 means the bar's first step was just played
            // and 0 means the step just played closed a bar.
            if (tick % kStepsPerBar == 1) core_.panel.refreshCurrBankPatt(m);
            if (tick % kStepsPerBar == 0) {
                core_.panel.setNextBankPatt(m, song.getNextSongBank(m, tick),
                                            song.getNextSongPatt(m, tick));
            }
        }
    }
    return displayWatch_.Elapsed();
}

void DirectStepRenderer::takeQueuedPatterns() {
    Session& s = core_.session;
    PerfRecord& r = s.perfRecord;
    for (int m = 0; m < kModules; ++m) {
        if (s.stepLatch[m] < currentLength(r, m)) continue;
        s.stepLatch[m] = 0;
        ModuleState state = moduleState(r, m);
        const bool changes = state.currBank != state.nextBank || state.currPatt != state.nextPatt;
        state.currBank = state.nextBank;
        state.currPatt = state.nextPatt;
        // With no change, or in song mode, the panel is left alone; in song mode showSongPosition
        // refreshes it.
        if (!changes || s.bSongMode) continue;
        core_.panel.refreshCurrBankPatt(m);
        if (m == 2) core_.panel.refresh109Patt(r.m109.selDrum);
        const int length = currentLength(r, m);
        if (core_.panel.loopPtShown(m) != length) core_.panel.setLoopPt(m, length);
    }
}

void DirectStepRenderer::redrawDirtyKnobs() {
    Session& s = core_.session;
    for (int k = 0; k < kKnobs; ++k) {
        // Stops at the first refusal; the dirty flag is cleared only after a redraw, so a skipped
        // knob is redrawn on a later tick.
        if (!withinDrawBudget(core_)) return;
        if (!s.automation.bKnobDirty[k]) continue;
        core_.panel.refreshKnob(k);
        s.automation.bKnobDirty[k] = false;
    }
}

void DirectStepRenderer::showDebugLine(int32_t sinceLast, int32_t own, int32_t display) {
    // The line shows the maxima from before this tick; this tick's timings raise them afterwards.
    debug_.Label1 = "T=" + shown(sinceLast) + ",  act1=" + shown(own) + " / " + shown(display) +
                    ", max=" + shown(debug_.maxVal) + " / " + shown(debug_.maxVal1);
    debug_.maxVal = raisedTo(debug_.maxVal, own);
    debug_.maxVal1 = raisedTo(debug_.maxVal1, display);
}

}  // namespace kelmora
