#include <algorithm>

#include "performance_panel.h"

// Editing the 109's hits: the step lamps show and toggle the selected voice's lane of the
// current pattern.

namespace kelmora {

using enum Control;

void PerformancePanel::step109click(int s) {
    Module109& drums = session_.perfRecord.m109;
    const int bank = std::min<int>(drums.currBank, 3);
    const int patt = std::min<int>(drums.currPatt, 7);
    const int lane = std::min<int>(drums.selDrum, kDrumLanes - 1);
    uint8_t& hit = drums.pattern[patternIndex(bank, patt)].step[s].bOn[lane];
    // Any byte but 255 counts as no hit here; the engine hears 1 or 0.
    hit = hit == 255 ? 0 : 255;
    engine_.Set109bOn32(bank, patt, s, lane, hit != 0 ? 1 : 0);
    view_.setLampLit(s, hit != 0);
    session_.bDirty = true;
}

void PerformancePanel::darkenVoiceButtons() {
    for (int v = 0; v < kDrumLanes; ++v) showFrame(sel109, v, 0);
}

}  // namespace kelmora
