#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "perf_record.h"
#include "song_store.h"

// The song's knob automation: one value per knob and song step, and the rules by which song
// playback plays it back and song recording writes it.

namespace kelmora {

struct Core;
struct Session;
class MidiExportHooks;

// One byte per knob and song step, lane by lane: the 16000 steps of knob 0, then knob 1, ...
class KnobTrack {
public:
    uint8_t& at(int32_t s, int k) { return values_[index(s, k)]; }
    uint8_t at(int32_t s, int k) const { return values_[index(s, k)]; }
    // Knob k's 16000 values, step 0 first.
    std::span<uint8_t> lane(int k) { return {values_.data() + index(0, k), kSongSteps}; }
    std::span<const uint8_t> lane(int k) const {
        return {values_.data() + index(0, k), kSongSteps};
    }
    // Every step of knob k's lane from step `from` on := value.
    void fillLane(int k, uint8_t value, int32_t from = 0);

    bool operator==(const KnobTrack&) const = default;

private:
    // Positions outside the song fall on its first or last step.
    static std::size_t index(int32_t s, int k) {
        const int32_t step = s < 0 ? 0 : s >= kSongSteps ? kSongSteps - 1 : s;
        return static_cast<std::size_t>(k) * kSongSteps + static_cast<std::size_t>(step);
    }

    std::vector<uint8_t> values_ = std::vector<uint8_t>(std::size_t{kKnobs} * kSongSteps);
};

struct KnobAutomation {
    KnobTrack knobAutomation;
    // Moved by the user while recording: recorded instead of played back.
    std::array<bool, kKnobs> bKnobHeld{};
    // Moved by MIDI input and still to be sent and redrawn.
    std::array<bool, kKnobs> bKnobDirty{};
};

// Every step of knob k's lane := start[k].
void initKnobAutomation(KnobTrack& track, const std::array<int16_t, kKnobs>& start);
// Writes v at the song position and holds knob k. The caller has set and shown the knob.
void recordKnob(Session& s, int k, uint8_t v);
// One step of automation at the song position: plays back every knob that is not held while
// recording, and while playing writes each held knob's value over the track. Inside a tick its
// redraws obey the draw budget.
void updateKnobAutomation(Core& core, bool recording);
// The export's variant: plays the track back into the export file; nothing while recording.
void updateKnobAutomationMIDExp(Session& s, MidiExportHooks& exporter, bool recording);
// Sets every knob that differs from the track at the song position, redrawn and sent.
void locateKnobs(Core& core);
// Ends song recording; the track and the knobs stay.
void clearSongRecord(Session& s);

}  // namespace kelmora
