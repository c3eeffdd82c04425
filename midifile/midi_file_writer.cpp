/*
 * Builds a Standard MIDI File in memory. begin opens track 0, and each write checks its event
 * before appending a delta and the event's bytes to the current track. refuse keeps the first
 * error, after which every write returns false. closeTracks adds End of Track everywhere, fills in
 * each chunk length and builds the header. finish joins the bytes and finishAndClose hands them to
 * writeFileReplacing piece by piece; both then empty the writer, so begin must come again before
 * more events.
 */
#include "midi_file_writer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/file_write.h"

namespace kelmora {
namespace {

constexpr std::array<uint8_t, 4> kHeaderType{'M', 'T', 'h', 'd'};
constexpr std::array<uint8_t, 4> kTrackType{'M', 'T', 'r', 'k'};
constexpr uint32_t kHeaderLength = 6;
constexpr std::size_t kChunkHeaderSize = 8;

void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

bool isData(int value) {
    return value >= 0 && value <= 127;
}

}  // namespace

// Collects seven-bit groups least significant first, then emits them in reverse with bit 7 set on
// all but the last; e.g. 200 gives groups 0x48, 0x01 and the bytes 0x81 0x48. Callers keep the
// value within kMaxDelta, which four groups hold.
void appendVariableLength(std::vector<uint8_t>& out, uint32_t value) {
    std::array<uint8_t, 4> groups{};
    int count = 0;
    // A do-while, so that 0 still yields one group and is written as the single byte 0x00.
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

void MidiFileWriter::begin(std::filesystem::path path) {
    path_ = std::move(path);
    format_ = 1;
    division_ = 120;
    tracks_.clear();
    trackReserve_ = kDefaultTrackReserve;
    error_.reset();
    // Track 0 exists from the start, so writes right after begin already have a current track.
    addTrack();
}

// Each track starts with its chunk header, whose length is filled in when the file is finished.
void MidiFileWriter::addTrack() {
    std::vector<uint8_t>& track = tracks_.emplace_back();
    track.reserve(trackReserve_);
    track.insert(track.end(), kTrackType.begin(), kTrackType.end());
    // The resize zero-fills the four-byte length field after the chunk type; closeTracks
    // overwrites it once the track is complete.
    track.resize(kChunkHeaderSize);
    current_ = trackCount() - 1;
}

// Only the first reason is kept, and later refusals just return false, so error() names the
// earliest problem.
bool MidiFileWriter::refuse(std::string reason) {
    if (!error_) error_ = "Could not export to \"" + path_.string() + "\": " + std::move(reason);
    return false;
}

// Every event write passes through here before adding any byte, so a writer with an error or with
// no file begun never grows.
bool MidiFileWriter::appendDelta(int64_t delta) {
    if (error_) return false;
    if (tracks_.empty()) return refuse("no file was begun");
    if (delta < 0) return refuse("an event would come before the one written ahead of it");
    if (delta > kMaxDelta) return refuse("an event lies too far after the one before it");
    std::vector<uint8_t>& track = tracks_[current_];
    // Below 0x80 the variable-length form is the byte itself, so the general encoding is skipped.
    if (delta < 0x80) {
        track.push_back(static_cast<uint8_t>(delta));  // most deltas: one byte
    } else {
        appendVariableLength(track, static_cast<uint32_t>(delta));
    }
    return true;
}

bool MidiFileWriter::writeMetaEvent(int64_t delta, uint8_t type, std::span<const uint8_t> data) {
    if (type > 0x7F) return refuse("a meta event type above 127");
    // The data length is itself written as a variable-length quantity, so it shares kMaxDelta as
    // its limit.
    if (data.size() > kMaxDelta) return refuse("a meta event too long for the file");
    if (!appendDelta(delta)) return false;
    std::vector<uint8_t>& track = tracks_[current_];
    track.push_back(0xFF);
    track.push_back(type);
    appendVariableLength(track, static_cast<uint32_t>(data.size()));
    track.insert(track.end(), data.begin(), data.end());
    return true;
}

bool MidiFileWriter::writeMetaText(int64_t delta, uint8_t type, std::string_view text) {
    // The characters go in as their bytes, with no change of encoding.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return writeMetaEvent(delta, type, {bytes, text.size()});
}

bool MidiFileWriter::writeTempo(int64_t delta, uint32_t microsecondsPerQuarter) {
    // Three bytes, most significant first; e.g. 500000 microseconds per quarter gives 0x07 0xA1
    // 0x20.
    if (microsecondsPerQuarter > 0xFFFFFF) return refuse("a tempo beyond 24 bits");
    const std::array<uint8_t, 3> data{static_cast<uint8_t>(microsecondsPerQuarter >> 16),
                                      static_cast<uint8_t>(microsecondsPerQuarter >> 8),
                                      static_cast<uint8_t>(microsecondsPerQuarter)};
    return writeMetaEvent(delta, kMetaTempo, data);
}

bool MidiFileWriter::writeTimeSignature(int64_t delta) {
    constexpr std::array<uint8_t, 4> kFourFour{0x04, 0x02, 0x1E, 0x08};
    return writeMetaEvent(delta, kMetaTimeSignature, kFourFour);
}

bool MidiFileWriter::writeChannelEvent(int64_t delta, int status, int data1, int data2) {
    if (status < 0x80 || status > 0xEF) return refuse("a status byte outside 0x80..0xEF");
    // Program change (0xCn) and channel pressure (0xDn) carry one data byte, so data2 is neither
    // checked nor written for them.
    const bool oneDataByte = status >= 0xC0 && status <= 0xDF;
    if (!isData(data1) || (!oneDataByte && !isData(data2))) {
        return refuse("a data byte outside 0..127");
    }
    if (!appendDelta(delta)) return false;
    std::vector<uint8_t>& track = tracks_[current_];
    // The status byte goes with every event; no running status is used, so each event stands on
    // its own.
    track.push_back(static_cast<uint8_t>(status));
    track.push_back(static_cast<uint8_t>(data1));
    if (!oneDataByte) track.push_back(static_cast<uint8_t>(data2));
    return true;
}

void MidiFileWriter::reserve(std::size_t bytesPerTrack) {
    trackReserve_ = bytesPerTrack;
    // Applies to tracks already made, and through trackReserve_ to the tracks addTrack makes
    // later.
    for (std::vector<uint8_t>& track : tracks_) track.reserve(bytesPerTrack);
}

void MidiFileWriter::newTrack() {
    // Ignored after an error or before begin, so current_ always names an existing track.
    if (!error_ && !tracks_.empty()) addTrack();
}

bool MidiFileWriter::selectTrack(int track) {
    if (error_) return false;
    if (track < 0 || track >= trackCount()) return refuse("no track " + std::to_string(track));
    current_ = track;
    return true;
}

bool MidiFileWriter::closeTracks() {
    // Refusals here only record the error; the loop and the check after it stop on it.
    if (tracks_.empty() && !error_) refuse("no file was begun");
    // The header holds the track count in two bytes.
    if (tracks_.size() > 0xFFFF) refuse("too many tracks");
    // Each End of Track reaches its own track by making that track current, which leaves current_
    // at the last track.
    for (int t = 0; t < trackCount() && !error_; ++t) {
        current_ = t;
        writeMetaEvent(0, kMetaEndOfTrack, {});
    }
    if (error_) return false;
    header_.clear();
    header_.insert(header_.end(), kHeaderType.begin(), kHeaderType.end());
    appendBigEndian(header_, kHeaderLength, 4);
    appendBigEndian(header_, format_, 2);
    appendBigEndian(header_, static_cast<uint32_t>(tracks_.size()), 2);
    appendBigEndian(header_, division_, 2);
    for (std::vector<uint8_t>& track : tracks_) {
        std::vector<uint8_t> length;
        // The chunk length leaves out the eight header bytes; e.g. a track of 20 bytes in all gets
        // the length 12, written into bytes 4..7.
        appendBigEndian(length, static_cast<uint32_t>(track.size() - kChunkHeaderSize), 4);
        std::copy(length.begin(), length.end(), track.begin() + 4);
    }
    return true;
}

std::optional<std::vector<uint8_t>> MidiFileWriter::finish() {
    if (!closeTracks()) return std::nullopt;
    std::vector<uint8_t> file = header_;
    for (const std::vector<uint8_t>& track : tracks_) {
        file.insert(file.end(), track.begin(), track.end());
    }
    // Empties tracks_, so a second finish without a new begin refuses with "no file was begun".
    closeUnfinished();
    return file;
}

std::optional<std::string> MidiFileWriter::finishAndClose() {
    // On failure the kept error comes back, and it stays readable through error().
    if (!closeTracks()) return error_;
    // Written piece by piece: a file of several megabytes is not copied once more.
    std::vector<std::span<const uint8_t>> pieces{header_};
    for (const std::vector<uint8_t>& track : tracks_) pieces.emplace_back(track);
    std::optional<std::string> error = writeFileReplacing(path_, pieces);
    // Tracks are dropped whether or not the write succeeded.
    closeUnfinished();
    return error;
}

void MidiFileWriter::closeUnfinished() {
    tracks_.clear();
    current_ = 0;
}

}  // namespace kelmora
