#pragma once

#include <optional>

#include "core/core.h"
#include "corrupt_file_notice.h"
#include "document_commands.h"
#include "rebirth_song.h"
#include "user_dialogs.h"

// File > Import ReBirth Patterns and File > Import ReBirth Song.

namespace kelmora {

inline constexpr const char* kRebirthFilter = "ReBirth file (*.rbs)|*.rbs";

class RebirthImportCommands {
public:
    RebirthImportCommands(Core& core, UserDialogs& dialogs, CommonDialog& dialog,
                          DocumentCommands& documents, CorruptFileNotice& notice)
        : core_(core), dialogs_(dialogs), dialog_(dialog), documents_(documents), notice_(notice) {}

    void mnuFileImportRebPatt_Click();
    void mnuFileRebirthImport_Click();

private:
    // Playback stopped and the save question asked; false when the user cancelled.
    bool readyToImport();
    // Asks for a ReBirth file and imports its patterns, tempo and knobs. A file with a damaged
    // part shows the corrupt-file window, and what decoded is still used. The decoded file when
    // its patterns were imported; empty when the dialog was cancelled or the patterns did not
    // decode, and then nothing has changed.
    std::optional<RebirthFile> RebirthToKelmora();
    // Module steps to 0, loop points held to 0..15 and every pattern sent to the engine.
    void sendImportedPatterns();
    // After an import: the pattern-mode record takes it, and in song mode the panel shows the song
    // at the position.
    void showSongAfterImport();

    Core& core_;
    UserDialogs& dialogs_;
    CommonDialog& dialog_;
    DocumentCommands& documents_;
    CorruptFileNotice& notice_;
};

}  // namespace kelmora
