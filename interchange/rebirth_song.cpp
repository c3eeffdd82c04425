#include "rebirth_song.h"

#include <fstream>

#include "rebirth_bytes.h"
#include "rebirth_patterns.h"
#include "rebirth_song_tracks.h"

namespace kelmora {
namespace {

constexpr std::size_t kTempo = 100;       // 24-bit, most significant byte first
constexpr std::size_t kSongLength = 153;  // bars = b153 * 256 + b154 + b155 * 128

}  // namespace

std::optional<RebirthSong> readRebirthSong(std::span<const uint8_t> bytes) {
    const RebirthBytes file(bytes);
    try {
        RebirthSong song;
        song.tempoMicros =
            file.at(kTempo) * 65536u + file.at(kTempo + 1) * 256u + file.at(kTempo + 2);
        song.songLengthBars =
            file.at(kSongLength) * 256 + file.at(kSongLength + 1) + file.at(kSongLength + 2) * 128;
        song.bassLine[0] = readBassLineUnit(file, 0);
        song.bassLine[1] = readBassLineUnit(file, 1);
        song.drums = readDrumPatterns(file);
        song.tracks = readSongTracks(file);
        return song;
    } catch (const CorruptRebirthFile&) {
        return std::nullopt;
    }
}

std::optional<RebirthSong> readRebirthFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(kLargestRebirthFile);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return readRebirthSong(bytes);
}

}  // namespace kelmora
