/*
 * Fills the song cells of the ticked modules with random banks and patterns, drawn by randomBelow
 * with limits 4 and 8, from the current bar on. It then marks the document changed and calls
 * songRwd to bring the position up to date.
 */
#include "song_randomizer.h"

#include <algorithm>

#include "core/song_position.h"
#include "midisetup/box_numbers.h"

namespace kelmora {

bool randomizeSong(Core& core, std::string_view countText,
                   const std::array<bool, kModules>& ticked) {
    const std::optional<double> count = wholeBoxNumber(countText);
    if (!count) return false;
    Session& s = core.session;
    const int32_t first = barOf(s.song.songTick);
    const double bars = std::clamp(*count, 1.0, static_cast<double>(kBars - first));
    // bars is a clamped double, so i <= bars − 1 counts whole bars: 2.5 gives i = 0 and 1.
    for (int32_t i = 0; i <= bars - 1; ++i) {
        for (int m = 0; m < kModules; ++m) {
            if (!ticked[m]) continue;
            SongCell& cell = s.song.songTable[m][first + i];
            cell.bank = static_cast<uint8_t>(randomBelow(s.randomNumbers, 4));
            cell.patt = static_cast<uint8_t>(randomBelow(s.randomNumbers, 8));
        }
    }
    // A changed song is a changed document: closing must offer to save it.
    s.bDirty = true;
    songRwd(core, 0, false, true);
    return true;
}

}  // namespace kelmora
