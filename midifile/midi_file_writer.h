#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A Standard MIDI File built event by event in memory, then written whole. Each track keeps its
// own events; a delta is the number of ticks since the previous event of the same track.
//
// Every write checks its event: a status byte outside 0x80..0xEF, a data byte above 127, a delta
// below 0 or beyond the largest variable-length quantity is refused, and the first refusal is
// kept as the writer's error. After an error nothing more is added and the file is not written.

namespace kelmora {

constexpr uint8_t kMetaCopyright = 0x02;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;

// The largest delta a variable-length quantity holds (four bytes of seven bits).
constexpr int64_t kMaxDelta = 0x0FFFFFFF;

// Appends `value` (0..kMaxDelta) as a variable-length quantity: seven bits a byte, most
// significant first, bit 7 set in all bytes but the last.
void appendVariableLength(std::vector<uint8_t>& out, uint32_t value);

class MidiFileWriter {
public:
    // A new file for `path`, with the conductor track (track 0) as the current track. Whatever
    // was begun before is dropped.
    void begin(std::filesystem::path path);
    void setFormat(uint16_t format) { format_ = format; }
    void setDivision(uint16_t division) { division_ = division; }

    // A meta event with its data as given; the length is written before it.
    bool writeMetaEvent(int64_t delta, uint8_t type, std::span<const uint8_t> data);
    // Track name, copyright and other text events: one byte per character.
    bool writeMetaText(int64_t delta, uint8_t type, std::string_view text);
    // Set Tempo, 24 bits of microseconds per quarter note.
    bool writeTempo(int64_t delta, uint32_t microsecondsPerQuarter);
    // 4/4, 30 MIDI clocks per metronome click, eight 32nd notes per quarter note.
    bool writeTimeSignature(int64_t delta);
    // A channel event; a program change or channel pressure (0xC0..0xDF) takes one data byte
    // and ignores `data2`.
    bool writeChannelEvent(int64_t delta, int status, int data1, int data2 = 0);

    // Room for about `bytesPerTrack` bytes in every track, made and to come, so a long file is
    // not moved as it grows. Memory reserved and never written costs next to nothing.
    void reserve(std::size_t bytesPerTrack);
    // An empty track at the end, which becomes current.
    void newTrack();
    // Later events go to track `track`; false (and the writer's error) for no such track.
    bool selectTrack(int track);
    int currentTrack() const { return current_; }
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    // End of Track on every track, then the whole file: header and track chunks. The writer is
    // then empty. Nothing (and the error kept) after an error.
    std::optional<std::vector<uint8_t>> finish();
    // finish(), then the bytes replace the file at the path given to begin() only once they are
    // all written. Returns the text of the failure, naming the file.
    std::optional<std::string> finishAndClose();
    // Drops what was begun; nothing reaches the disk.
    void closeUnfinished();

    const std::optional<std::string>& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

private:
    void addTrack();
    // End of Track on every track, the chunk lengths and the header; false after an error.
    bool closeTracks();
    bool refuse(std::string reason);
    bool appendDelta(int64_t delta);

    std::filesystem::path path_;
    uint16_t format_ = 1;
    uint16_t division_ = 120;
    static constexpr std::size_t kDefaultTrackReserve = 4096;
    std::size_t trackReserve_ = kDefaultTrackReserve;
    std::vector<uint8_t> header_;
    std::vector<std::vector<uint8_t>> tracks_;  // each a whole chunk
    int current_ = 0;
    std::optional<std::string> error_;
};

}  // namespace kelmora
