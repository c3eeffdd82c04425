#pragma once

#include <array>
#include <span>

#include "rebirth_bytes.h"
#include "rebirth_song.h"

namespace kelmora {

// The events in a song track's data bytes.
std::vector<SongEvent> songEvents(std::span<const uint8_t> data);

// The four song-track chunks from file offset 18868 on. Throws CorruptRebirthFile when a chunk's
// length is implausible or the chunk leaves the file.
std::array<SongTrack, kRebirthTracks> readSongTracks(const RebirthBytes& file);

}  // namespace kelmora
