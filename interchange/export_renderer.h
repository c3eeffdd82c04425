#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/export_hooks.h"
#include "core/session.h"
#include "engine/step_renderer.h"
#include "midifile/midi_file_writer.h"

// The song played offline, one 16th step at a time, into the six instrument tracks of an export
// file: what each step sends comes from the engine's own step rules, so the file holds what
// playback sends. One step is 30 ticks at 120 ticks per quarter note.

namespace kelmora {

constexpr int kExportDivision = 120;
constexpr int kTicksPerExportStep = 30;

// The instrument tracks after the conductor track 0, in the order they are created.
enum ExportTrack : int {
    kTrack103A = 1,
    kTrack103AControl = 2,
    kTrack103B = 3,
    kTrack103BControl = 4,
    kTrack109 = 5,
    kTrack109Control = 6,
};
extern const std::array<const char*, 6> kExportTrackNames;

class ExportRenderer : public MidiExportHooks {
public:
    // Renders from song position `start`, a bar's first step, into `writer`, whose instrument
    // tracks exist. It works on its own copy of the session: the live one never changes. Every
    // module starts as song playback from that bar would, whatever the panel holds.
    ExportRenderer(const Session& live, MidiFileWriter& writer, int32_t start);

    // Writes every knob's value at the start position (knobs without a controller write nothing).
    void begin();
    // Renders the step at position() and moves on to the next one.
    void ExportToMIDProcessTick();
    // Ends the notes still sounding, at position().
    void end();

    // The step the next ExportToMIDProcessTick renders; after the song's last step, 16000.
    int32_t position() const { return position_; }
    // The first failure, naming the file: the writer's or a note outside 0..127.
    std::optional<std::string> error() const;
    bool failed() const { return error().has_value(); }

    void midiKnobUpdateMIDExp(int k) override;

private:
    void startBar();
    void advanceSteps();
    int loopPoint(int m) const;
    // Writes `messages` into `track`, timed at the current position.
    void write(int track, const PortMessages& messages);
    void writeEvent(int track, int status, int data1, int data2);

    Session s_;
    MidiFileWriter& writer_;
    int32_t position_;
    std::array<int32_t, 6> trackLastTick_{};  // per instrument track, its last event's position
    std::array<int, kModules> step_{};
    std::array<BassOutput, 2> bassOutput_{};
    std::array<BassVoice, 2> bassVoice_{};
    DrumVoices drumVoices_{};
    std::optional<std::string> failure_;
};

// Microseconds per quarter note at `tempo` BPM (clamped to 40..240), rounded.
uint32_t exportTempo(int tempo);

// The whole export of song positions [start, end) into a begun writer: the conductor track
// named `trackName`, the six named instrument tracks and the render. After each step that ends
// on a bar's first step, `atBarStart(position)` runs; false stops the render there (the notes
// sounding still end). Returns the render's failure, if any; the writer is then left unfinished.
std::optional<std::string> renderSongExport(const Session& s, MidiFileWriter& writer,
                                            const std::string& trackName, int32_t start,
                                            int32_t end,
                                            const std::function<bool(int32_t)>& atBarStart);

}  // namespace kelmora
