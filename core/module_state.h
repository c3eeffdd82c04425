#pragma once

#include <algorithm>
#include <cstdint>

#include "perf_record.h"

// The bank and pattern state that the two module kinds share, addressed by module number.

namespace kelmora {

struct ModuleState {
    uint8_t& currBank;
    uint8_t& currPatt;
    uint8_t& nextBank;
    uint8_t& nextPatt;
};

inline ModuleState moduleState(PerfRecord& r, int m) {
    if (m < 2) {
        Module103& module = r.m103[m];
        return {module.currBank, module.currPatt, module.nextBank, module.nextPatt};
    }
    return {r.m109.currBank, r.m109.currPatt, r.m109.nextBank, r.m109.nextPatt};
}

// Module m's knobs: a bass-line module m owns knobs 6m..6m+5, the 109 knobs 12..19.
struct ModuleKnobs {
    int first;
    int count;
};
constexpr ModuleKnobs moduleKnobs(int m) {
    return m < 2 ? ModuleKnobs{6 * m, 6} : ModuleKnobs{12, 8};
}
// The two bass-line modules are one kind, the 109 the other: copies pass only within a kind.
constexpr bool sameModuleKind(int a, int b) {
    return (a < 2) == (b < 2);
}

// Whether (bank, patt) names one of a module's 32 patterns.
constexpr bool isBankPatt(int bank, int patt) {
    return bank >= 0 && bank <= 3 && patt >= 0 && patt <= 7;
}

struct PatternChoice {
    uint8_t bank = 0;
    uint8_t patt = 0;
};

// Module m's current bank and pattern.
inline PatternChoice currentChoice(const PerfRecord& r, int m) {
    if (m < 2) return {r.m103[m].currBank, r.m103[m].currPatt};
    return {r.m109.currBank, r.m109.currPatt};
}

// The length in steps (loopPoint + 1) of module m's current pattern; never 0.
inline int currentLength(const PerfRecord& r, int m) {
    const PatternChoice current = currentChoice(r, m);
    // The engine reports banks and patterns as bytes; keep the index inside the module.
    const int index = patternIndex(std::min<int>(current.bank, 3), std::min<int>(current.patt, 7));
    const int16_t loopPoint =
        m < 2 ? r.m103[m].pattern[index].loopPoint : r.m109.pattern[index].loopPoint;
    return std::clamp<int>(loopPoint, 0, kSteps - 1) + 1;
}

}  // namespace kelmora
