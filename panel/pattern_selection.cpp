#include "core/module_state.h"
#include "performance_panel.h"

// Choosing a module's bank and pattern: into the queue while playing (the engine switches at
// the pattern's end and reports it), into the queue and the current pair while stopped, and in
// song mode into the song, only while song recording is armed.

namespace kelmora {

using enum Control;

void PerformancePanel::bankClick(int m, int b) {
    // Key maps and phrase memory come from files: a choice outside the module is ignored.
    if (m < 0 || m >= kModules || !isBankPatt(b, 0)) return;
    session_.bDirty = true;
    chooseBankPatt(m, true, b);
}

void PerformancePanel::selPatt(int m, int p) {
    if (m < 0 || m >= kModules || !isBankPatt(0, p)) return;
    chooseBankPatt(m, false, p);
}

void PerformancePanel::chooseBankPatt(int m, bool isBank, int value) {
    Session& s = session_;
    SongStore& song = s.song;
    const int32_t t = song.songTick;
    const ModuleState state = moduleState(s.perfRecord, m);
    const auto v = static_cast<uint8_t>(value);
    // The pair a bar of the song takes: the chosen half with the bar's (or module's) other half.
    auto withChoice = [&](uint8_t bank, uint8_t patt) {
        return isBank ? PatternChoice{v, patt} : PatternChoice{bank, v};
    };
    // The engine hears a bar slot's pattern before its bank.
    auto barChosen = [&](PatternChoice c, bool next) {
        if (next) {
            engine_.SetNextBarPatt32(m, c.patt);
            engine_.SetNextBarGroup32(m, c.bank);
        } else {
            engine_.SetCurrBarPatt32(m, c.patt);
            engine_.SetCurrBarGroup32(m, c.bank);
        }
        song.bBarChanged[m] = true;
    };

    if (!s.bSongMode) {
        if (isBank) {
            state.nextBank = v;
            engine_.SetNextGroup32(m, v);
        } else {
            state.nextPatt = v;
            engine_.SetNextPatt32(m, v);
        }
        refreshNextBankPatt(m);
    } else if (song.bSongRec && s.bPlaying) {
        const PatternChoice c = withChoice(song.getNextSongBank(m, t), song.getNextSongPatt(m, t));
        song.setNextSongBar(m, t, c.bank, c.patt);
        barChosen(c, true);
        setNextBankPatt(m, c.bank, c.patt);
    }
    if (s.bPlaying) return;

    if (s.bSongMode && !song.bSongRec) return;
    const PatternChoice c = withChoice(state.currBank, state.currPatt);
    if (s.bSongMode) song.setSongBar(m, t, c.bank, c.patt);
    if (isBank) {
        state.currBank = v;
        engine_.SetCurrGroup32(m, v);
    } else {
        state.currPatt = v;
        engine_.SetCurrPatt32(m, v);
    }
    if (s.bSongMode) {
        barChosen(c, false);
    } else if (m < 2) {
        refresh103Patt(m);
    } else {
        refresh109Patt(s.perfRecord.m109.selDrum);
    }
    refreshCurrBankPatt(m);
}

void PerformancePanel::refreshNextBankPatt(int m) {
    const ModuleState state = moduleState(session_.perfRecord, m);
    showFrame(DigitPatt, 2 * m + 1, currentIndex(state.nextBank, state.nextPatt));
}

}  // namespace kelmora
