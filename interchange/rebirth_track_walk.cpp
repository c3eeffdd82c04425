/*
 * Reads a decoded song track's events three ways. PatternWalk splits the track into stretches
 * ended by pattern changes, on/off switches or the end, keeping the current and announced pattern
 * and the unit's state. KnobEventReader turns knob events into controller or pitch-bend messages,
 * carrying the time of skipped events forward. DrumEventReader applies the drum track's levels and
 * switches up to the event the pattern walk has reached. Event 0 holds the track's opening level,
 * which the pattern and drum readers skip.
 */
#include "rebirth_track_walk.h"

#include <algorithm>

namespace kelmora {
namespace {

// Song-track controllers that a knob track carries as MIDI messages of their own number.
constexpr uint8_t kVolume = 7;
constexpr uint8_t kPan = 10;
constexpr uint8_t kEffect = 12;
constexpr uint8_t kBend = 16;
constexpr uint8_t kCutoff = 17;  // then Reso, Env.Mod, Decay and Accent up to 21

int midiData(uint8_t value) {
    // Values arrive as bytes, so only the top needs holding.
    return std::min<int>(value, 127);
}

}  // namespace

void PatternWalk::announce(uint8_t pattern) {
    if (pattern < kRebirthPatterns) SONG_Next_Pattern = pattern;
}

bool PatternWalk::SONG_Pattern_Setup() {
    std::size_t p = 1;
    while (p < events_.size() && events_[p].controller != kPatternChange) ++p;
    if (p >= events_.size()) {
        // Puts the walk at its end, so it reads as finished.
        position_ = events_.size();
        return false;
    }
    // Reset first so that an out-of-range first pattern falls back to pattern 0.
    SONG_Current_Pattern = SONG_Next_Pattern = 0;
    announce(events_[p].value);
    SONG_Current_Pattern = SONG_Next_Pattern;
    SONG_Pattern_Flag = onAt(p);
    // Whatever came before the unit's first pattern is silence before its first stretch.
    startTime_ = events_[p].time;
    // A switch later at the same tick is walked as a stretch of no ticks, which changes nothing.
    position_ = p + 1;
    return true;
}

bool PatternWalk::onAt(std::size_t p) const {
    std::optional<bool> on;
    for (std::size_t i = 1; i < events_.size(); ++i) {
        const SongEvent& e = events_[i];
        if (e.controller != kUnitOnOff) continue;
        // Times never decrease, so the first switch past the tick ends the search; a first switch
        // to 0 at tick 50 means the unit was on at tick 10.
        if (e.time > events_[p].time) return on.value_or(e.value != 1);
        on = e.value == 1;
    }
    return on.value_or(true);
}

PatternChange PatternWalk::SONG_Next_Pattern_Change() {
    PatternChange change;
    while (position_ < events_.size()) {
        const SongEvent& e = events_[position_++];
        // Deltas of knob moves and other events add up until a stretch ends.
        change.d += e.delta;
        // The last event ends the track, whatever it is, unless the song goes on after it.
        if (position_ >= events_.size() && !endsBeforeSong()) break;
        if (e.controller == kPatternChange) {
            change.kind = PatternEventKind::kPatternChanged;
            SONG_Current_Pattern = SONG_Next_Pattern;
            announce(e.value);
            return change;
        }
        if (e.controller == kUnitOnOff) {
            change.kind = PatternEventKind::kSwitched;
            SONG_Pattern_Flag = e.value == 1;
            // Either way the stretch it ends played the announced pattern: a switch that leaves
            // the unit on ends a played stretch too.
            SONG_Current_Pattern = SONG_Next_Pattern;
            return change;
        }
    }
    change.kind = PatternEventKind::kTrackEnd;
    // A last event at tick 90 in a song of 128 ticks adds 38 ticks.
    if (endsBeforeSong()) change.d += songEnd_ - events_.back().time;
    SONG_Current_Pattern = SONG_Next_Pattern;
    return change;
}

std::optional<StepMidiEvent> KnobEventReader::SONG_Extract_303_One_Knob() {
    if (atEnd()) return std::nullopt;
    const SongEvent& e = events_[position_++];
    // A skipped delta of 4 then a cutoff move of 2 gives 6 song ticks, 90 MIDI ticks.
    const int64_t d = carried_ + e.delta;
    std::optional<int> number;
    int kind = kControlChange;
    if (e.controller == kVolume || e.controller == kPan || e.controller == kEffect) {
        number = e.controller;
    } else if (e.controller == kBend) {
        kind = kPitchBend;
    } else if (e.controller >= kCutoff && e.controller < kCutoff + controllers_.size()) {
        number = controllers_[e.controller - kCutoff];
    }
    if (kind == kControlChange && !number) {
        carried_ = d;
        return std::nullopt;
    }
    carried_ = 0;
    const StepMidiEvent event{.time = d * kMidiTicksPerSongTick,
                              .status = statusOn(kind, channel_),
                              .data1 = kind == kPitchBend ? 0 : *number,
                              .data2 = midiData(e.value)};
    return event;
}

void applyDrumController(DrumLevels& levels, uint8_t controller, uint8_t value) {
    auto& v = levels.velocity;
    auto& on = levels.on;
    // Levels are stored as given and clamped later by MIDI_Scale_Level; a pair shares one level,
    // and a switch value of 1 or more turns it on.
    switch (controller) {
        case 16:
            v[kDrumAC] = value;
            break;
        case 17:
            v[kDrumBD] = value;
            break;
        case 20:
            v[kDrumSD] = value;
            break;
        case 23:
            v[kDrumLT] = v[kDrumLC] = value;
            break;
        case 25:
            on[kSwitchLC] = value >= 1;
            break;
        case 26:
            v[kDrumMT] = v[kDrumMC] = value;
            break;
        case 28:
            on[kSwitchMC] = value >= 1;
            break;
        case 29:
            v[kDrumHT] = v[kDrumHC] = value;
            break;
        case 31:
            on[kSwitchHC] = value >= 1;
            break;
        case 32:
            v[kDrumCL] = v[kDrumRS] = value;
            break;
        case 33:
            on[kSwitchCL] = value >= 1;
            break;
        case 34:
            v[kDrumMA] = v[kDrumCP] = value;
            break;
        case 35:
            on[kSwitchMA] = value >= 1;
            break;
        case 36:
            v[kDrumCB] = value;
            break;
        case 37:
            v[kDrumCY] = value;
            break;
        case 40:
            v[kDrumOH] = value;
            break;
        case 42:
            v[kDrumCH] = value;
            break;
        default:
            break;
    }
}

void DrumEventReader::ApplyDrumParams(const PatternWalk& walk, DrumLevels& levels) {
    // Each event is applied once across calls: from this reader's position up to, not including,
    // the walk's, and never past this track's end.
    for (; position_ < walk.position() && position_ < events_.size(); ++position_) {
        applyDrumController(levels, events_[position_].controller, events_[position_].value);
    }
}

}  // namespace kelmora
