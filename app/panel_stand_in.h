#pragma once

#include <string>

#include "core/hooks.h"

// Takes the panel's calls and does nothing. The performance panel replaces it.
class PanelStandIn : public kelmora::PanelHooks {
public:
    void refreshTempo() override {}
    void setEditSel(int) override {}
    void setUserTitle(int, const std::string&) override {}
    void refreshCurrBankPatt(int) override {}
    void setNextBankPatt(int, int, int) override {}
    void refresh109Patt(int) override {}
    void refreshKnob(int) override {}
    void refreshKnobGfx(int) override {}
    void DisplaySongTime(int) override {}
    void setLEDBarFrame(int, int) override {}
    void setLoopPt(int, int) override {}
    void setMicroDisplay(const std::string&) override {}
    void SongSwitch(bool) override {}
    void refreshAll() override {}
};
