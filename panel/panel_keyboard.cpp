#include <algorithm>
#include <optional>

#include "key_codes.h"
#include "knob_drag.h"
#include "performance_panel.h"

// The panel played from the computer keyboard. A key press runs three stages whose conditions
// never let one key act in two of them: keys without modifiers, Shift with the key map's keys
// (banks), and the keys that act whatever the modifiers.

namespace kelmora {
namespace {

using enum Control;

constexpr int kTempoStep = 10;
constexpr int kBanks = 4;

}  // namespace

std::optional<KeyMapEntry> mappedKey(const MidiConfig& config, int16_t keyCode) {
    if (keyCode < kKey0 || keyCode > kKeyZ) return std::nullopt;
    const KeyMapEntry entry = config.keyMap[keyCode - kKey0];
    // The file may hold anything: only entries naming a real module and pattern play.
    if (entry.module < 0 || entry.module >= kModules || entry.patt < 0 || entry.patt > 7) {
        return std::nullopt;
    }
    return entry;
}

void PerformancePanel::Form_KeyDown(int16_t keyCode, int16_t shift) {
    if (shift == 0) plainKey(keyCode);
    if (shift == kShiftMask) shiftedKey(keyCode);
    anyModifierKey(keyCode, shift);
}

void PerformancePanel::plainKey(int16_t keyCode) {
    Session& s = session_;
    const int m = s.editSel;
    auto edit = [&s](auto operation) {
        s.bDirty = true;
        operation();
    };
    switch (keyCode) {
        case kKeySpace:
            startStopButton_Click();
            return;
        case 'L':
            s.bDirty = true;
            core_->midiSetup.showPhraseMemorizer();
            return;
        case 'M':
        case 'N':
            if (!s.bSongMode) edit([&] { editMovePatt(m, keyCode == 'M' ? 1 : -1); });
            return;
        case 'X':
        case 'Z':
            edit([&] { editLoop(m, keyCode == 'X' ? 1 : -1); });
            return;
        case kKeyEquals:
        case kKeyPadPlus:
            nudgeTempo(1, false);
            return;
        case kKeyMinus:
        case kKeyPadMinus:
            nudgeTempo(-1, false);
            return;
        case kKeyCloseBracket:
            nudgeTempo(kTempoStep, true);
            return;
        case kKeyOpenBracket:
            nudgeTempo(-kTempoStep, true);
            return;
        case kKeyPeriod:
        case kKeyComma:
            if (!s.bSongMode) edit([&] { transposePatt(m, keyCode == kKeyPeriod ? 1 : -1); });
            return;
        case kKeyLeft:
        case kKeyRight:
            editModuleKey(keyCode);
            return;
        // The Patch commands mark the document changed themselves, only when they act.
        case kKeySemicolon:
            core_->mainWindow.mnuPatchDec_Click();
            return;
        case kKeyQuote:
            core_->mainWindow.mnuPatchInc_Click();
            return;
        case kKeyEnter:
            Check1_Click();
            return;
        default:
            break;
    }
    if (const auto entry = mappedKey(s.midiConfig, keyCode)) {
        edit([&] { selPatt(entry->module, entry->patt); });
    }
}

void PerformancePanel::shiftedKey(int16_t keyCode) {
    // "+" is typed with Shift on the main keyboard.
    if (keyCode == kKeyEquals) {
        nudgeTempo(1, false);
        return;
    }
    // The entry's pattern number serves as the bank.
    const auto entry = mappedKey(session_.midiConfig, keyCode);
    if (!entry || entry->patt >= kBanks) return;
    session_.bDirty = true;
    bankClick(entry->module, entry->patt);
}

void PerformancePanel::anyModifierKey(int16_t keyCode, int16_t shift) {
    Session& s = session_;
    switch (keyCode) {
        case kKeyShift:
            s.song.barJumpExtra = 7;
            break;
        case kKeyCtrl:
            bStepInc = true;
            break;
        case kKeyInsert:
            recButton_Click();
            break;
        case kKeyPageUp:
        case kKeyPageDown:
            pageKeyDown(keyCode == kKeyPageUp);
            break;
        case kKeyHome:
            ResetButton_MouseDown();
            break;
        case kKeyLeft:
        case kKeyRight:
            if (shift != 0) editModuleKey(keyCode);
            break;
        default:
            break;
    }
}

// Left takes the section to the left as the edited module (103B, 109, 103A, 103B), Right the
// one to the right.
void PerformancePanel::editModuleKey(int16_t keyCode) {
    const int step = keyCode == kKeyLeft ? 1 : kModules - 1;
    setEditSel((session_.editSel + step) % kModules);
}

// A step of 1 past either end changes nothing; a step of 10 stops at the end.
void PerformancePanel::nudgeTempo(int delta, bool clampToRange) {
    int16_t& tempo = session_.perfRecord.tempo;
    const int wanted = tempo + delta;
    if (!clampToRange && (wanted > kMaxTempo || wanted < kMinTempo)) return;
    tempo = static_cast<int16_t>(std::clamp<int>(wanted, kMinTempo, kMaxTempo));
    refreshTempo();
}

// A bar key in song mode: with Ctrl held one step as the step buttons make it; else the bar
// button's move, the clock paused from the first press until the release.
void PerformancePanel::pageKeyDown(bool forward) {
    if (!session_.bSongMode) return;
    if (bStepInc) {
        stepClick(forward);
        return;
    }
    pauseClockForBarMove();
    barMove(forward);
    showFrame(forward ? nextButton : prevButton, 0, songButtonFrame(true));
    showRecLook();
}

void PerformancePanel::Form_KeyUp(int16_t keyCode, int16_t) {
    switch (keyCode) {
        case kKeyShift:
            session_.song.barJumpExtra = 0;
            break;
        case kKeyCtrl:
            bStepInc = false;
            break;
        case kKeyPageUp:
        case kKeyPageDown:
            showFrame(keyCode == kKeyPageUp ? nextButton : prevButton, 0, songButtonFrame(false));
            restartPausedClock();
            break;
        case kKeyHome:
            showFrame(ResetButton, 0, songButtonFrame(false));
            break;
        default:
            break;
    }
}

void PerformancePanel::clearStepInc() {
    bStepInc = false;
}

// The keyboard went elsewhere: the releases of the keys held will not come.
void PerformancePanel::keysLost() {
    session_.song.barJumpExtra = 0;
    bStepInc = false;
    restartPausedClock();
}

}  // namespace kelmora
