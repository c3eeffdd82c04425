#include "pattern_file.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine_link.h"
#include "file_write.h"
#include "module_state.h"
#include "record_bytes.h"
#include "song_pack.h"
#include "song_position.h"

namespace kelmora {
namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kEntryBytes = 5;
constexpr std::size_t kEntriesOffset = kPerfRecordBytes + kCountBytes;
// The largest file the writer makes: every entry of the largest song and the closing entry.
constexpr std::size_t kLargestFile = kEntriesOffset + kEntryBytes * (kMaxPackEntries + 1);

void putInt32(uint8_t* at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <class T>
void clampInto(T& value, int low, int high) {
    value = static_cast<T>(std::clamp<int>(value, low, high));
}

// Files are taken as they stand, with every value the program relies on held in its range.
void bringIntoRange(PerfRecord& r) {
    clampInto(r.tempo, 40, 240);
    for (int16_t& value : r.knobValue) clampInto(value, 0, 127);
    for (Module103& module : r.m103) {
        for (Pattern103& pattern : module.pattern) {
            for (Step103& step : pattern.step) clampInto(step.note, 0, 12);
            clampInto(pattern.loopPoint, 0, 15);
            clampInto(pattern.patch, -1, 127);
        }
        clampInto(module.editStep, 0, 15);
        // Both end up in a note-off the stop sends, where a byte above 127 would be a status.
        clampInto(module.lastNote, 0, 127);
        clampInto(module.channel, 0, 15);
    }
    for (Pattern109& pattern : r.m109.pattern) {
        for (int16_t& note : pattern.drumNote) clampInto(note, 0, 127);
        clampInto(pattern.loopPoint, 0, 15);
    }
    // Each voice's next hit first ends its last note, so these go out as data bytes too.
    for (uint8_t& note : r.m109.lastDrumNote) clampInto(note, 0, 127);
    clampInto(r.m109.selDrum, 0, 7);
    for (int m = 0; m < kModules; ++m) {
        ModuleState state = moduleState(r, m);
        clampInto(state.currBank, 0, 3);
        clampInto(state.nextBank, 0, 3);
        clampInto(state.currPatt, 0, 7);
        clampInto(state.nextPatt, 0, 7);
    }
    for (PhraseSlot& slot : r.phraseMem) {
        for (int16_t& bank : slot.bank) clampInto(bank, -1, 3);
        for (int16_t& patt : slot.patt) clampInto(patt, -1, 7);
    }
    // Run-time states of the program that saved the file.
    r.learnMode = kFalse;
    r.tempoChanged = kFalse;
}

struct StoredDocument {
    PerfRecord record;
    std::vector<PackEntry> entries;
};

// The whole file, checked; empty when it does not hold a document.
std::optional<StoredDocument> readDocument(const std::filesystem::path& path) {
    const std::optional<std::vector<uint8_t>> bytes = readFileStart(path, kLargestFile);
    if (!bytes || bytes->size() < kEntriesOffset) return std::nullopt;
    const std::span<const uint8_t> file(*bytes);

    StoredDocument document{*perfRecordFromBytes(file.first(kPerfRecordBytes)), {}};
    bringIntoRange(document.record);

    const std::span<const uint8_t> countBytes = file.subspan(kPerfRecordBytes, kCountBytes);
    const auto count = static_cast<int32_t>(countBytes[0] | countBytes[1] << 8 |
                                            countBytes[2] << 16 | uint32_t{countBytes[3]} << 24);
    // A larger count cannot carry more song than the largest one.
    if (count <= kSongCells || count > kMaxPackEntries) return std::nullopt;
    // At least the first byte of the closing entry must be there.
    const std::size_t entryBytes = kEntryBytes * static_cast<std::size_t>(count);
    if (bytes->size() < kEntriesOffset + entryBytes + 1) return std::nullopt;

    document.entries.resize(static_cast<std::size_t>(count));
    const uint8_t* b = file.subspan(kEntriesOffset, entryBytes).data();
    for (PackEntry& entry : document.entries) {
        // A position must fit a signed 32-bit value.
        if (b[3] >= 0x80) return std::nullopt;
        entry = {b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, b[4]};
        b += kEntryBytes;
    }
    if (!isPackedSong(document.entries)) return std::nullopt;
    return document;
}

// Song mode as at the last save: the engine takes the song at the position the switch left.
void enterSavedSongMode(Core& core) {
    Session& s = core.session;
    const SongStore& song = s.song;
    Engine& engine = core.engine;
    core.panel.SongSwitch(true);
    const int32_t t = song.songTick;
    engine.SetSongTick32(t);
    for (int m = 0; m < kModules; ++m) {
        sendSongBarToEngine(core, m, t);
        engine.SetNextBarGroup32(m, song.getNextSongBank(m, t));
        engine.SetNextBarPatt32(m, song.getNextSongPatt(m, t));
    }
    s.song.bSongStarted = true;
    core.panel.refreshAll();
}

void applyDocument(Core& core, const StoredDocument& document) {
    Session& s = core.session;
    PerfRecord& r = s.perfRecord;
    r = document.record;
    // The stored queued choices are dropped.
    for (int m = 0; m < kModules; ++m) {
        ModuleState state = moduleState(r, m);
        state.nextBank = state.currBank;
        state.nextPatt = state.currPatt;
    }
    for (int m = 0; m < kModules; ++m) {
        const ModuleState state = moduleState(r, m);
        core.panel.setNextBankPatt(m, state.currBank, state.currPatt);
    }
    for (int m = 0; m < kModules; ++m) core.panel.refreshCurrBankPatt(m);
    for (int m = 0; m < kModules; ++m) {
        const ModuleState state = moduleState(r, m);
        core.engine.SetCurrGroup32(m, state.currBank);
        core.engine.SetCurrPatt32(m, state.currPatt);
    }
    for (int m = 0; m < kModules; ++m) {
        const ModuleState state = moduleState(r, m);
        core.engine.SetNextGroup32(m, state.currBank);
        core.engine.SetNextPatt32(m, state.currPatt);
    }
    sendAllPattsToEngine(core);
    core.pump.yieldExcludingUserInput();
    initSong(s);
    core.pump.yieldExcludingUserInput();
    unpackSongData(document.entries, s.song.songTable, s.automation.knobAutomation);
    s.bSongMode = s.song.bFileSongMode;
    if (s.bSongMode) enterSavedSongMode(core);
}

}  // namespace

std::optional<std::string> savePatternFile(Core& core, const std::filesystem::path& path) {
    Session& s = core.session;
    core.pump.yieldExcludingUserInput();
    const bool songMode = s.bSongMode;
    std::vector<uint8_t> bytes = perfRecordBytes(songMode ? s.editSnapshot : s.perfRecord);
    core.pump.yieldExcludingUserInput();
    const std::vector<PackEntry> entries =
        packSongData(s.song.songTable, s.automation.knobAutomation);
    // The closing entry stays all zero.
    bytes.resize(kEntriesOffset + kEntryBytes * (entries.size() + 1));
    putInt32(bytes.data() + kPerfRecordBytes, static_cast<int32_t>(entries.size()));
    uint8_t* at = bytes.data() + kEntriesOffset;
    for (const PackEntry& entry : entries) {
        putInt32(at, entry.pos);
        at[4] = entry.val;
        at += kEntryBytes;
    }
    if (std::optional<std::string> error = writeFileReplacing(path, bytes)) return error;
    s.song.bFileSongMode = songMode;
    core.mainWindow.setCaption("Kelmora 500Z [ " + path.string() + " ]");
    return std::nullopt;
}

bool loadPatternFile(Core& core, const std::filesystem::path& path) {
    const std::optional<StoredDocument> document = readDocument(path);
    if (!document) {
        core.mainWindow.showMessageBox(kFileOpenError);
        return false;
    }
    applyDocument(core, *document);
    return true;
}

}  // namespace kelmora
