#pragma once

#include <array>
#include <cstdint>

#include "midifile/midi_file_writer.h"
#include "rebirth_song.h"
#include "rebirth_track_walk.h"

// The converter's MIDI file: a conductor track, then for each bass-line unit a note track and a
// knob track, then the drum track. Note and drum tracks replay the patterns as the song's pattern
// lane orders them and leave out the stretches in which the unit is switched off; knob tracks
// copy the recorded knob moves.

namespace kelmora {

struct BassLineMidiSettings {
    int channel = 1;  // 1..16
    int baseNote = 36;
    int velocity = 90;
    KnobControllers knobController{12, 13, 14, 15, 16};
};

struct ConverterSettings {
    std::array<BassLineMidiSettings, 2> bassLine{{{.channel = 1}, {.channel = 2}}};
    int drumChannel = 10;
};

// The conversion's progress, 0..100, and during the drum track its own share 0..34.
class ConvertProgress {
public:
    virtual ~ConvertProgress() = default;
    virtual void setProgress(int value) = 0;
    virtual void setDrumShare(int share) = 0;
};

// The tempo written when the song file holds none: 120 BPM.
constexpr uint32_t kDefaultTempoMicros = 500000;

// The whole file into `writer`, which has begun it. Note and drum tracks end with the stretch
// that crosses the song's length in bars, written whole up to 32767 song ticks past it; a track
// that stops before the song's end keeps what its last event left in force up to that end, and a
// unit whose first pattern change comes at or after that end writes no notes (a song of no bars
// still plays a first stretch from tick 0).
// Knob tracks copy their song tracks to the end.
void WriteMidiFile(MidiFileWriter& writer, const RebirthSong& song,
                   const ConverterSettings& settings, ConvertProgress& progress);

}  // namespace kelmora
