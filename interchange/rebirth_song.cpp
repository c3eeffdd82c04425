#include "rebirth_song.h"

#include <optional>
#include <vector>

#include "core/file_write.h"
#include "rebirth_bytes.h"
#include "rebirth_patterns.h"
#include "rebirth_song_tracks.h"

namespace kelmora {
namespace {

constexpr std::size_t kTempo = 100;       // 24-bit, most significant byte first
constexpr std::size_t kSongLength = 153;  // bars = b153 * 256 + b154 + b155 * 128

}  // namespace

RebirthFile decodeRebirthFile(std::span<const uint8_t> bytes) {
    const RebirthBytes file(bytes);
    RebirthFile decoded;
    try {
        RebirthSong patterns;
        patterns.tempoMicros =
            file.at(kTempo) * 65536u + file.at(kTempo + 1) * 256u + file.at(kTempo + 2);
        patterns.songLengthBars =
            file.at(kSongLength) * 256 + file.at(kSongLength + 1) + file.at(kSongLength + 2) * 128;
        patterns.bassLine[0] = readBassLineUnit(file, 0);
        patterns.bassLine[1] = readBassLineUnit(file, 1);
        patterns.drums = readDrumPatterns(file);
        decoded.song = std::move(patterns);
        decoded.patternsDecoded = true;
    } catch (const CorruptRebirthFile&) {
        // Too short for the patterns; the song tracks are decoded on their own all the same.
    }
    decoded.tracksDecoded = readSongTracks(file, decoded.song.tracks);
    return decoded;
}

RebirthFile readRebirthFile(const std::filesystem::path& path) {
    const std::optional<std::vector<uint8_t>> bytes = readFileStart(path, kLargestRebirthFile);
    if (!bytes) return {};
    return decodeRebirthFile(*bytes);
}

}  // namespace kelmora
