#pragma once

#include <array>
#include <span>

#include "rebirth_bytes.h"
#include "rebirth_song.h"

namespace kelmora {

// The events in a song track's data bytes.
std::vector<SongEvent> songEvents(std::span<const uint8_t> data);

// The song-track chunks from file offset 18868 on, into `tracks`, up to the first whose length is
// implausible or which leaves the file. Returns how many decoded.
int readSongTracks(const RebirthBytes& file, std::array<SongTrack, kRebirthTracks>& tracks);

}  // namespace kelmora
