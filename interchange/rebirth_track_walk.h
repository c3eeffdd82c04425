#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "rebirth_song.h"
#include "rebirth_step_midi.h"

// The converter's three ways through a decoded song track: the pattern walk, which finds the
// stretches a unit plays; the knob reader, which turns knob moves into MIDI messages; and the
// drum reader, which follows the pattern walk to apply the 808's levels and switches.

namespace kelmora {

// What ends a stretch of the pattern walk.
enum class PatternEventKind { kPatternChanged, kSwitched, kTrackEnd };

struct PatternChange {
    PatternEventKind kind = PatternEventKind::kTrackEnd;
    int64_t d = 0;  // song ticks since the event before
};

class PatternWalk {
public:
    // `songEnd`: the song's length in song ticks. A track that stops before it is held to it:
    // the unit keeps what the track's last event left in force, and the end is reported there.
    PatternWalk(const SongTrack& track, int64_t songEnd)
        : events_(track.events), songEnd_(songEnd) {}

    // Finds the first pattern change: its pattern plays first, from its tick, and the unit
    // starts as the track's switches have it there. False when the track announces no pattern
    // (the unit never plays). The walk then goes on from the event after the pattern change.
    bool SONG_Pattern_Setup();
    // The song ticks up to the next pattern change, on/off switch or the track's end: its last
    // event, or the song's end for a track that stops before it. The walk ends at kTrackEnd.
    PatternChange SONG_Next_Pattern_Change();

    // The song tick at which the walk starts, after SONG_Pattern_Setup.
    int64_t startTime() const { return startTime_; }
    std::size_t position() const { return position_; }
    std::size_t length() const { return events_.size(); }

    int SONG_Current_Pattern = 0;
    int SONG_Next_Pattern = 0;
    bool SONG_Pattern_Flag = false;

private:
    // A value beyond the unit's patterns announces nothing new.
    void announce(uint8_t pattern);
    // Whether the unit is on at the tick of the event at `p`: as the last switch at or before
    // that tick left it, in whatever order the events of that tick come; before any switch, the
    // opposite of what the first switch makes it, and on in a track without switches.
    bool onAt(std::size_t p) const;
    bool endsBeforeSong() const { return !events_.empty() && events_.back().time < songEnd_; }

    const std::vector<SongEvent>& events_;
    int64_t songEnd_;
    std::size_t position_ = 0;
    int64_t startTime_ = 0;
};

// A bass-line unit's MIDI controller numbers for Cutoff, Reso, Env.Mod, Decay and Accent;
// empty for a knob whose moves are not written.
using KnobControllers = std::array<std::optional<int>, 5>;

class KnobEventReader {
public:
    KnobEventReader(const SongTrack& track, int channel, const KnobControllers& controllers)
        : events_(track.events), channel_(channel), controllers_(controllers) {}

    bool atEnd() const { return position_ >= events_.size(); }
    // The next event as a MIDI message, its delta in MIDI ticks; nothing for an event that is
    // not written (pattern changes, switches, unknown controllers, knobs without a number),
    // whose time carries to the next written event. The track's opening level comes first, as
    // controller 7 at time 0.
    std::optional<StepMidiEvent> SONG_Extract_303_One_Knob();

    std::size_t position() const { return position_; }
    std::size_t length() const { return events_.size(); }

private:
    const std::vector<SongEvent>& events_;
    int channel_;
    KnobControllers controllers_;
    std::size_t position_ = 0;
    int64_t carried_ = 0;
};

// 808 levels and switches from the drum track's controller events, applied up to where the
// pattern walk has read.
class DrumEventReader {
public:
    explicit DrumEventReader(const SongTrack& track) : events_(track.events) {}
    void ApplyDrumParams(const PatternWalk& walk, DrumLevels& levels);

private:
    const std::vector<SongEvent>& events_;
    std::size_t position_ = 1;  // the opening level is not a drum event
};

// One 808 controller event applied to the levels and switches; other controllers change nothing.
void applyDrumController(DrumLevels& levels, uint8_t controller, uint8_t value);

}  // namespace kelmora
