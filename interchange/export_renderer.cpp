/*
 * Renders a song range into a MIDI file. renderSongExport writes the conductor track and six named
 * tracks, then drives an ExportRenderer one step at a time. Each step ends held bass notes,
 * applies knob automation, switches patterns at bar lines, plays the drum and both bass steps and
 * advances every module's step. Events are timed by delta from their own track's last event.
 */
#include "export_renderer.h"

#include <algorithm>

#include "core/knob_automation.h"
#include "core/module_state.h"
#include "midifile/copyright_notice.h"

namespace kelmora {
namespace {

int bassTrack(int m) {
    return m == 0 ? kTrack103A : kTrack103B;
}

// Knobs 0..5 belong to 103A, 6..11 to 103B, 12..19 to the 109.
int knobModule(int k) {
    // For example, knob 7 gives 1 and knob 15 gives 2.
    return k < 12 ? k / 6 : 2;
}

}  // namespace

const std::array<const char*, 6> kExportTrackNames{
    "103A Bassline",         "103A Bassline Control", "103B Bassline",
    "103B Bassline Control", "109 Drummer",           "109 Drummer Control",
};

ExportRenderer::ExportRenderer(const Session& live, MidiFileWriter& writer, int32_t start)
    : s_(live), writer_(writer), position_(start) {
    // Starting every track at start makes each track's first delta count from the start position.
    trackLastTick_.fill(start);
    const MidiConfig& c = s_.midiConfig;
    for (int m = 0; m < 2; ++m) {
        bassOutput_[m] = {c.channel[m], c.velocity[m], c.noteOffset[m]};
    }
    for (int v = 0; v < kDrumVoices; ++v)
        drumVoices_.lastNote[v] = s_.perfRecord.m109.lastDrumNote[v];
    const SongStore& song = s_.song;
    for (int m = 0; m < kModules; ++m) {
        ModuleState state = moduleState(s_.perfRecord, m);
        state.currBank = state.nextBank = song.getSongBank(m, start);
        state.currPatt = state.nextPatt = song.getSongPatt(m, start);
        // Each module's step within its pattern is where song playback would stand at start, given
        // that pattern's length.
        step_[m] = song.getModuleTick(m, start, currentLength(s_.perfRecord, m));
    }
    s_.song.bSongRec = false;
    s_.song.songTick = start;
}

void ExportRenderer::begin() {
    s_.song.songTick = position_;
    for (int k = 0; k < kKnobs; ++k) {
        s_.perfRecord.knobValue[k] = s_.automation.knobAutomation.at(position_, k);
        midiKnobUpdateMIDExp(k);
    }
}

void ExportRenderer::ExportToMIDProcessTick() {
    PerfRecord& r = s_.perfRecord;
    PortMessages out;
    s_.song.songTick = position_;
    for (int m = 0; m < 2; ++m) {
        out.clear();
        // Bass note ends are written before anything else in this step, so they come first at this
        // position.
        endBassNote(bassVoice_[m], bassOutput_[m], out);
        write(bassTrack(m), out);
    }
    // Passes this renderer as the export hooks, whose midiKnobUpdateMIDExp writes into the control
    // tracks.
    updateKnobAutomationMIDExp(s_, *this, false);
    // Runs before the drums and basses so that a new bar's patterns play on its first step.
    if (position_ % kStepsPerBar == 0) startBar();

    std::array<uint8_t, kDrumLanes> levels{};
    for (int v = 0; v < kDrumLanes; ++v) levels[v] = static_cast<uint8_t>(r.knobValue[12 + v]);
    const PatternChoice drums = currentChoice(r, 2);
    out.clear();
    playDrumStep(r.m109.pattern[patternIndex(drums.bank, drums.patt)], step_[2],
                 s_.midiConfig.channel[2], levels, drumVoices_, out);
    write(kTrack109, out);

    for (int m = 0; m < 2; ++m) {
        const PatternChoice current = currentChoice(r, m);
        const Pattern103& pattern = r.m103[m].pattern[patternIndex(current.bank, current.patt)];
        out.clear();
        // This happens only on a pattern's first step. When startBassPattern reports a program
        // change, the module's six knobs are sent again after it.
        const bool programChanged =
            step_[m] == 0 && startBassPattern(pattern, bassOutput_[m], bassVoice_[m], out);
        write(bassTrack(m), out);
        if (programChanged) {
            for (int k = 6 * m; k < 6 * m + 6; ++k) midiKnobUpdateMIDExp(k);
        }
        out.clear();
        const bool playable = playBassStep(pattern.step[step_[m]], bassOutput_[m],
                                           r.knobValue[6 * m + 5], bassVoice_[m], out);
        write(bassTrack(m), out);
        // Only the first failure is kept, and the render loop stops after this step because it
        // checks failed(). The bar number is 1-based.
        if (!playable && !failure_) {
            failure_ = "Could not export to \"" + writer_.path().string() +
                       "\": " + (m == 0 ? "103A" : "103B") +
                       " plays a note outside 0..127 in bar " +
                       std::to_string(position_ / kStepsPerBar + 1);
        }
    }
    ++position_;
    advanceSteps();
}

void ExportRenderer::end() {
    PortMessages out;
    for (int m = 0; m < 2; ++m) {
        out.clear();
        endBassNote(bassVoice_[m], bassOutput_[m], out);
        write(bassTrack(m), out);
    }
    out.clear();
    endDrumNotes(drumVoices_, s_.midiConfig.channel[2], out);
    write(kTrack109, out);
}

std::optional<std::string> ExportRenderer::error() const {
    // A writer error wins over a render failure.
    if (writer_.error()) return writer_.error();
    return failure_;
}

void ExportRenderer::midiKnobUpdateMIDExp(int k) {
    const int controller = s_.midiConfig.ccNumber[k];
    // A controller number below 1 means the knob writes nothing. Knobs of module m go to control
    // track 2m+2 (2, 4 or 6) as a control change on that module's channel.
    if (controller < 1) return;
    const int m = knobModule(k);
    writeEvent(2 * m + 2, 0xB0 | s_.midiConfig.channel[m], controller, s_.perfRecord.knobValue[k]);
}

// A module whose pattern the bar keeps runs on across the bar line.
void ExportRenderer::startBar() {
    for (int m = 0; m < kModules; ++m) {
        ModuleState state = moduleState(s_.perfRecord, m);
        const uint8_t bank = s_.song.getSongBank(m, position_);
        const uint8_t patt = s_.song.getSongPatt(m, position_);
        // An unchanged pattern keeps its step. A new one starts at step 0 with current and next
        // both set, so the next wrap does not switch back.
        if (state.currBank == bank && state.currPatt == patt) continue;
        state.currBank = state.nextBank = bank;
        state.currPatt = state.nextPatt = patt;
        step_[m] = 0;
    }
}

void ExportRenderer::advanceSteps() {
    for (int m = 0; m < kModules; ++m) {
        // Wraps past the loop point of the pattern now current. With a length of 16 the loop point
        // is 15, so step 15 becomes 0 and the next pattern becomes current.
        if (++step_[m] <= loopPoint(m)) continue;
        step_[m] = 0;
        ModuleState state = moduleState(s_.perfRecord, m);
        state.currBank = state.nextBank;
        state.currPatt = state.nextPatt;
    }
}

int ExportRenderer::loopPoint(int m) const {
    return currentLength(s_.perfRecord, m) - 1;
}

void ExportRenderer::write(int track, const PortMessages& messages) {
    for (const MidiMessage& message : messages) {
        writeEvent(track, message.bytes[0], message.bytes[1], message.bytes[2]);
    }
}

void ExportRenderer::writeEvent(int track, int status, int data1, int data2) {
    // track must be 1..6. The delta is the number of steps since that track's last event times 30
    // ticks, widened to 64 bits: a last event at 4 and now 6 gives 60 ticks.
    int32_t& last = trackLastTick_[track - 1];
    writer_.selectTrack(track);
    writer_.writeChannelEvent(int64_t{position_ - last} * kTicksPerExportStep, status, data1,
                              data2);
    last = position_;
}

uint32_t exportTempo(int tempo) {
    // Rounds to the nearest value: 120 gives 500000, 130 gives 461538, and 300 is clamped to 240,
    // giving 250000.
    const auto bpm = static_cast<uint32_t>(std::clamp(tempo, 40, 240));
    return (60'000'000 + bpm / 2) / bpm;
}

std::optional<std::string> renderSongExport(const Session& s, MidiFileWriter& writer,
                                            const std::string& trackName, int32_t start,
                                            int32_t end,
                                            const std::function<bool(int32_t)>& atBarStart) {
    // Room for a busy step on every track: all seven drum voices ending and hitting again.
    constexpr std::size_t kBytesPerStep = 64;
    // max keeps an empty or reversed range from producing a negative size.
    writer.reserve(static_cast<std::size_t>(std::max(end - start, 0) + 1) * kBytesPerStep);
    writer.setFormat(1);
    writer.setDivision(kExportDivision);
    writer.writeMetaText(0, kMetaTrackName, trackName);
    writer.writeMetaText(0, kMetaCopyright, copyrightNotice());
    writer.writeTimeSignature(0);
    writer.writeTempo(0, exportTempo(s.perfRecord.tempo));
    for (const char* name : kExportTrackNames) {
        writer.newTrack();
        writer.writeMetaText(0, kMetaTrackName, name);
    }
    // The renderer is built only after the tracks exist, because writeEvent selects them by
    // number.
    ExportRenderer renderer(s, writer, start);
    renderer.begin();
    while (renderer.position() < end && !renderer.failed()) {
        renderer.ExportToMIDProcessTick();
        const int32_t reached = renderer.position();
        if (reached % kStepsPerBar == 0 && atBarStart && !atBarStart(reached)) break;
    }
    // end() runs even after a stop or a failure, so the notes still sounding get their ends.
    renderer.end();
    return renderer.error();
}

}  // namespace kelmora
