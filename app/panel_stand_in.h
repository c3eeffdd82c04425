#pragma once

#include "panel/performance_panel.h"

// The performance panel, with the operations still to be built doing nothing: the keyboard's
// step mode.
class PanelStandIn : public kelmora::PerformancePanel {
public:
    using PerformancePanel::PerformancePanel;
    void clearStepInc() override {}
};
