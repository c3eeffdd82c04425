#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// A ReBirth song file (".rbs") decoded whole: the patterns and lengths of the two bass-line units
// and the drum section, the tempo, the bass-line knobs and the four song tracks. The import and
// the converter read what they need from here and never touch the file's bytes themselves.

namespace kelmora {

constexpr int kRebirthPatterns = 32;  // per unit: index 8 * bank + pattern
constexpr int kRebirthSteps = 16;
constexpr int kRebirthDrumRows = 12;
constexpr int kRebirthTracks = 4;
// The longest song the header can state: bars = b153 * 256 + b154 + b155 * 128, each byte 255.
constexpr int kLongestRebirthSongBars = 255 * 256 + 255 + 255 * 128;
// The longest song-track chunk a reader accepts: its length field L, with L + 7 at most 40420.
constexpr uint32_t kLongestRebirthChunk = 40413;
// Where the song tracks start, and the largest file whose every byte a reader can use.
constexpr std::size_t kRebirthTracksStart = 18868;
constexpr std::size_t kLargestRebirthFile =
    kRebirthTracksStart + kRebirthTracks * (std::size_t{kLongestRebirthChunk} + 8);

// Four data bytes of a step or a drum row, as stored.
using RebirthRecord = std::array<uint8_t, 4>;

// Step record: byte 0 the note, byte 2 the flags (8 octave down, 4 octave up, 2 accent),
// bit 0 of byte 3 a rest; byte 1 is not used.
struct RebirthBassLinePattern {
    std::array<RebirthRecord, kRebirthSteps> step{};
    int length = kRebirthSteps;  // 1..16 steps
};

// Row records: row 0 the accent, then BD, SD, LC/LT, MC/MT, HC/HT, CL/RS, MA/CP, CB, CY, OH, CH.
// Byte k of a row holds steps 4k..4k + 3 in bits 6, 4, 2 and 0.
struct RebirthDrumPattern {
    std::array<RebirthRecord, kRebirthDrumRows> row{};
    int length = kRebirthSteps;  // 1..16 steps
};

// A bass-line unit's knob settings, as stored (7-bit data whose top bits are not restored).
struct RebirthKnobs {
    uint8_t cutoff = 0;
    uint8_t res = 0;
    uint8_t envMod = 0;
    uint8_t decay = 0;
    uint8_t accent = 0;
};

struct RebirthBassLineUnit {
    std::array<RebirthBassLinePattern, kRebirthPatterns> pattern{};
    RebirthKnobs knobs;
};

// Controllers of the song-track events that have one meaning in every track.
constexpr uint8_t kPatternChange = 14;  // value: the pattern index announced
constexpr uint8_t kUnitOnOff = 15;      // value 1 = on, anything else = off

// One event of a song track. Times count song ticks, 32 to a bar and 2 to a 16th step.
struct SongEvent {
    int32_t time = 0;   // from the song start
    int32_t delta = 0;  // since the event before
    uint8_t controller = 0;
    uint8_t value = 0;
};

// One song-track chunk: its data bytes as copied, and their events in order. The first event is
// the track's opening level (controller 7 at time 0). An event cut off by the end of the data
// is not in the list.
struct SongTrack {
    std::vector<uint8_t> data;
    std::vector<SongEvent> events;
};

struct RebirthSong {
    uint32_t tempoMicros = 0;  // microseconds per quarter note; 0 = none
    int songLengthBars = 0;
    std::array<RebirthBassLineUnit, 2> bassLine{};
    std::array<RebirthDrumPattern, kRebirthPatterns> drums{};
    // Chunk 0 belongs to bass-line unit 0, 1 to unit 1, 2 to the drum section; 3 is not used.
    std::array<SongTrack, kRebirthTracks> tracks{};
};

// A file decoded part by part, so that a damaged part leaves the others usable.
struct RebirthFile {
    RebirthSong song;  // the parts that decoded; the others as in a new RebirthSong
    // The patterns with their lengths, the tempo, the song length and the bass-line knobs.
    bool patternsDecoded = false;
    // Song-track chunks 0 .. tracksDecoded - 1. Each chunk starts where the one before ends, so
    // none is found past a damaged one.
    int tracksDecoded = 0;

    bool whole() const { return patternsDecoded && tracksDecoded == kRebirthTracks; }
    // The chunks of the bass-line units and the drum section, those the song is made of.
    bool songTracksDecoded() const { return tracksDecoded >= kRebirthTracks - 1; }
};

// Decodes what it can: the patterns when the file is long enough for them, and each song-track
// chunk up to the first whose length is implausible or runs past the end.
RebirthFile decodeRebirthFile(std::span<const uint8_t> file);
// Reads and decodes the file at `path` (bytes beyond the largest file are never used). Nothing
// decodes when it cannot be read or is not a regular file; a FIFO is never waited on.
RebirthFile readRebirthFile(const std::filesystem::path& path);

}  // namespace kelmora
