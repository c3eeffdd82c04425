#include "rebirth_import_commands.h"

#include <algorithm>

#include "core/engine_link.h"
#include "core/song_position.h"
#include "rebirth_import.h"

namespace kelmora {
namespace {

constexpr int kBassLineKnobs = 12;  // knobs 0..5 of 103A, 6..11 of 103B

// In song mode the import went into the song's record; the pattern-mode record, which leaving
// song mode puts back and a save writes, takes it too, so that both modes play what was imported.
void keepForPatternMode(Session& s) {
    if (!s.bSongMode) return;
    const PerfRecord& r = s.perfRecord;
    PerfRecord& kept = s.editSnapshot;
    for (std::size_t m = 0; m < r.m103.size(); ++m) kept.m103[m].pattern = r.m103[m].pattern;
    kept.m109.pattern = r.m109.pattern;
    kept.tempo = r.tempo;
    std::copy_n(r.knobValue.begin(), kBassLineKnobs, kept.knobValue.begin());
}

}  // namespace

void RebirthImportCommands::mnuFileImportRebPatt_Click() {
    if (!readyToImport()) return;
    const bool imported = RebirthToKelmora().has_value();
    // Also after a cancel: the unchanged patterns go to the engine again.
    sendImportedPatterns();
    if (imported) showSongAfterImport();
}

void RebirthImportCommands::mnuFileRebirthImport_Click() {
    if (!readyToImport()) return;
    const std::optional<RebirthFile> file = RebirthToKelmora();
    if (!file) return;
    dialogs_.setBusyPointer(true);
    sendImportedPatterns();
    if (file->songTracksDecoded()) importRebirthSong(core_.session, file->song.tracks);
    showSongAfterImport();
    dialogs_.setBusyPointer(false);
}

// Song mode plays the song's automation whatever knob values the file brought, so the panel
// shows the song once the pattern-mode record has kept those values.
void RebirthImportCommands::showSongAfterImport() {
    keepForPatternMode(core_.session);
    if (core_.session.bSongMode) showChangedSongAtPosition(core_);
}

bool RebirthImportCommands::readyToImport() {
    core_.panel.clearStepInc();
    if (core_.session.bPlaying) core_.panel.StopPlay();
    return !documents_.wannaSaveYourWorkCancel();
}

std::optional<RebirthFile> RebirthImportCommands::RebirthToKelmora() {
    dialog_.fileName.clear();
    const std::string name =
        dialogs_.getOpenFileName({.fileName = "", .filter = kRebirthFilter, .defaultSuffix = ""});
    core_.pump.yieldExcludingUserInput();
    if (name.empty()) return std::nullopt;
    RebirthFile file = readRebirthFile(name);
    if (!file.whole()) notice_.showCorruptFile();
    if (!file.patternsDecoded) return std::nullopt;
    importRebirthPatterns(core_, file.song);
    return file;
}

void RebirthImportCommands::sendImportedPatterns() {
    Session& s = core_.session;
    for (int m = 0; m < kModules; ++m) s.moduleStep[static_cast<std::size_t>(m)] = 0;
    const auto hold = [](int16_t& loopPoint) {
        loopPoint = std::clamp<int16_t>(loopPoint, 0, kSteps - 1);
    };
    for (Module103& m : s.perfRecord.m103) {
        for (Pattern103& p : m.pattern) hold(p.loopPoint);
    }
    for (Pattern109& p : s.perfRecord.m109.pattern) hold(p.loopPoint);
    for (int bank = 0; bank < 4; ++bank) {
        for (int patt = 0; patt < 8; ++patt) {
            for (int m = 0; m < kModules; ++m) sendPattToEngine(core_, m, bank, patt);
        }
    }
}

}  // namespace kelmora
