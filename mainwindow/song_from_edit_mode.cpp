#include "song_from_edit_mode.h"

#include "core/knob_automation.h"
#include "core/module_state.h"
#include "core/song_position.h"

namespace kelmora {

void initSongFromEditMode(Core& core) {
    Session& s = core.session;
    std::array<uint8_t, kModules> patt{};
    std::array<uint8_t, kModules> bank{};
    for (int m = 0; m < kModules; ++m) {
        const ModuleState state = moduleState(s.editSnapshot, m);
        patt[m] = state.currPatt;
        bank[m] = state.currBank;
    }
    s.song.fillSongBars(patt, bank);
    initKnobAutomation(s.automation.knobAutomation, s.editSnapshot.knobValue);
    songReset(core);
    core.panel.refreshAll();
}

}  // namespace kelmora
