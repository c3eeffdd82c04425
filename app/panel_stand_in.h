#pragma once

#include "panel/performance_panel.h"

// The performance panel, with the operations still to be built doing nothing: the keyboard's
// step mode and the edits.
class PanelStandIn : public kelmora::PerformancePanel {
public:
    using PerformancePanel::PerformancePanel;
    void clearStepInc() override {}
    void randPitch(int) override {}
    void RandNote(int) override {}
    void randAccent(int) override {}
    void randoctave(int) override {}
    void bankClick(int, int) override {}
    void selPatt(int, int) override {}
    void step103Click(int, int) override {}
    void set103Note(int, int) override {}
    void accentClick(int) override {}
    void downClick(int) override {}
    void upClick(int) override {}
    void step109click(int) override {}
};
