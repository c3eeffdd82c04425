/*
 * Rebuilds the song from the pattern-mode snapshot, resets the song, then redraws the whole panel.
 */
#include "song_from_edit_mode.h"

#include "core/song_position.h"

namespace kelmora {

void initSongFromEditMode(Core& core) {
    fillSongFromRecord(core.session, core.session.editSnapshot);
    songReset(core);
    core.panel.refreshAll();
}

}  // namespace kelmora
