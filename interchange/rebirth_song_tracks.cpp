#include "rebirth_song_tracks.h"

namespace kelmora {
namespace {

// A chunk: 4 bytes not read, the length L (32-bit, most significant byte first), 1 byte not
// copied, L - 6 bytes of track data, 5 bytes not copied.
constexpr std::size_t kLengthField = 4;
constexpr std::size_t kDataStart = 9;
constexpr std::size_t kFramingBytes = 6;  // L counts these besides the data
constexpr std::size_t kChunkExtra = 8;    // bytes of a chunk that L does not count

// A first delta byte above this starts a two-byte delta.
constexpr uint8_t kOneByteDeltaMax = 128;

}  // namespace

std::vector<SongEvent> songEvents(std::span<const uint8_t> data) {
    std::vector<SongEvent> events;
    // The opening event reports the track's level; its delta and controller bytes are not read.
    if (data.size() < 3) return events;
    events.push_back({.time = 0, .delta = 0, .controller = 7, .value = data[2]});
    // Events are read while they start before the last data byte.
    const std::size_t last = data.size() - 1;
    int32_t time = 0;
    for (std::size_t pos = 3; pos < last;) {
        int32_t delta = data[pos];
        if (delta > kOneByteDeltaMax) {
            ++pos;
            delta = (delta - kOneByteDeltaMax) * 128 + data[pos];
        }
        if (pos + 2 > last) break;
        time += delta;
        events.push_back(
            {.time = time, .delta = delta, .controller = data[pos + 1], .value = data[pos + 2]});
        pos += 3;
    }
    return events;
}

int readSongTracks(const RebirthBytes& file, std::array<SongTrack, kRebirthTracks>& tracks) {
    std::size_t start = kRebirthTracksStart;
    int decoded = 0;
    try {
        for (SongTrack& track : tracks) {
            uint32_t length = 0;
            for (const uint8_t b : file.range(start + kLengthField, 4)) length = length * 256 + b;
            if (length > kLongestRebirthChunk) throw CorruptRebirthFile();
            const std::size_t count = length > kFramingBytes ? length - kFramingBytes : 0;
            const std::span<const uint8_t> data = file.range(start + kDataStart, count);
            track.data.assign(data.begin(), data.end());
            track.events = songEvents(track.data);
            start += length + kChunkExtra;
            ++decoded;
        }
    } catch (const CorruptRebirthFile&) {
        // The chunks before the damaged one stand.
    }
    return decoded;
}

}  // namespace kelmora
