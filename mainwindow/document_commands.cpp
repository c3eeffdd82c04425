#include "document_commands.h"

#include <optional>

#include "core/config_files.h"
#include "core/defaults.h"
#include "core/pattern_file.h"
#include "file_names.h"
#include "overwrite_question.h"
#include "song_from_edit_mode.h"

namespace kelmora {
namespace {

// A name typed without an extension is a document's: Open, which shows *.kmp files, finds it.
constexpr const char* kDocumentSuffix = "kmp";

// Reads "kelmora.cfg" and "labels.cfg" again, keeping the MIDI devices and the playback delay
// in force: the file holds those of the last save, and the ports stay as they are.
void reloadSettingsKeepingPorts(Core& core) {
    MidiConfig& config = core.session.midiConfig;
    const MidiConfig kept = config;
    loadGlobalConfig(core);
    setDeviceNumbers(config, deviceNumbers(kept));
    if (config.syncOffset != kept.syncOffset) {
        config.syncOffset = kept.syncOffset;
        core.engine.SetSyncOffset32(config.syncOffset);
    }
}

}  // namespace

void DocumentCommands::mnuFileNew_Click() {
    Session& s = core_.session;
    core_.panel.clearStepInc();
    if (wannaSaveYourWorkCancel()) return;
    dialogs_.setBusyPointer(true);
    // The full switch even in pattern mode: it puts the pattern-mode record back.
    core_.panel.SongSwitch(false);
    init309(core_);
    core_.panel.refreshAll();
    reloadSettingsKeepingPorts(core_);
    s.editSnapshot = s.perfRecord;
    initSongFromEditMode(core_);
    core_.panel.refreshAll();
    core_.panel.refreshTempo();
    setDocument(kUntitled);
    dialogs_.setBusyPointer(false);
}

void DocumentCommands::mnuFileOpenPatt_Click() {
    Session& s = core_.session;
    core_.panel.clearStepInc();
    if (wannaSaveYourWorkCancel()) return;
    dialog_.fileName = withoutLastFour(s.fileName);
    const std::string name = dialogs_.getOpenFileName(
        {.fileName = dialog_.fileName, .filter = kPatternFilter, .defaultSuffix = kDocumentSuffix});
    core_.pump.yieldExcludingUserInput();
    if (name.empty()) return;
    dialog_.fileName = withoutLastFour(name);

    const bool wasSongMode = s.bSongMode;
    const bool wasDirty = s.bDirty;
    if (wasSongMode) core_.panel.SongSwitch(false);
    if (openDocument(name)) return;
    // The file was no document: the one in memory stays, in the mode it was in.
    if (wasSongMode) core_.panel.SongSwitch(true);
    s.bDirty = wasDirty;
}

void DocumentCommands::OpenOnLoad(const std::string& name) {
    openDocument(name);
}

void DocumentCommands::mnuFileSavePatt_Click() {
    Session& s = core_.session;
    for (;;) {
        core_.panel.clearStepInc();
        std::string name = s.fileName;
        if (name == kUntitled || bSaveAs_) {
            name = dialogs_.getSaveFileName({.fileName = dialog_.fileName,
                                             .filter = kPatternFilter,
                                             .defaultSuffix = kDocumentSuffix});
            core_.pump.yieldExcludingUserInput();
            if (name.empty()) break;
            dialog_.fileName = withoutLastFour(name);
            if (wannaOverwrite(name) == 2) continue;
        }
        dialogs_.setBusyPointer(true);
        core_.pump.yieldExcludingUserInput();
        const std::optional<std::string> error = savePatternFile(core_, name);
        dialogs_.setBusyPointer(false);
        if (error) {
            dialogs_.showExclamation(*error);
        } else {
            setDocument(name);
        }
        break;
    }
    bSaveAs_ = false;
}

void DocumentCommands::mnuSaveAs_Click() {
    core_.panel.clearStepInc();
    bSaveAs_ = true;
    mnuFileSavePatt_Click();
}

bool DocumentCommands::wannaSaveYourWorkCancel() {
    Session& s = core_.session;
    if (!s.bDirty) return false;
    const std::string text =
        "Save changes to " + extractFileName(s.fileName) + "\nbefore closing ? ";
    switch (dialogs_.askYesNoCancel(text)) {
        case SaveAnswer::Yes:
            mnuFileSavePatt_Click();
            // A cancelled or failed save must not lose the changes.
            return s.bDirty;
        case SaveAnswer::No:
            return false;
        case SaveAnswer::Cancel:
            break;
    }
    return true;
}

int DocumentCommands::wannaOverwrite(const std::string& name) {
    return kelmora::wannaOverwrite(dialogs_, name);
}

bool DocumentCommands::openDocument(const std::string& name) {
    Session& s = core_.session;
    dialogs_.setBusyPointer(true);
    core_.pump.yieldExcludingUserInput();
    const bool loaded = loadPatternFile(core_, name);
    if (loaded) {
        core_.panel.refreshTempo();
        // The file may select another voice: its button alone is lit.
        core_.panel.darkenVoiceButtons();
        core_.panel.refresh103Patt(0);
        core_.panel.refresh103Patt(1);
        core_.panel.refresh109Patt(s.perfRecord.m109.selDrum);
        for (int k = 0; k < kKnobs; ++k) core_.panel.refreshKnob(k);
        // After the redraws, which mark the document changed.
        setDocument(name);
    }
    dialogs_.setBusyPointer(false);
    return loaded;
}

void DocumentCommands::setDocument(const std::string& name) {
    core_.session.fileName = name;
    core_.session.bDirty = false;
    core_.mainWindow.setCaption(windowCaption(extractFileName(name)));
}

}  // namespace kelmora
