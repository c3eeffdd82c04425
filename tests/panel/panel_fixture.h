#pragma once

#include <gtest/gtest.h>

#include "panel/performance_panel.h"
#include "fake_panel_view.h"
#include "test_core.h"

namespace kelmora::test {

// The panel over a fresh session with recording fakes, loopback MIDI and manual stopwatches.
struct PanelFixture : ::testing::Test {
    PanelFixture() {
        panel.setCore(core, delayWatch);
        panel.setNavWatch(navWatch);
        s.perfRecord.tempo = 120;
    }

    PanelMouse left(float y) const { return {kLeftButton, 0, 10, y}; }

    TestCore t;
    Session& s = *t.session;
    FakePanelView view;
    kelmora::PerformancePanel panel{view, s, t.engine, t.pump};
    Core core{s,        t.engine,  panel,       t.mainWindow,   t.pump,
              t.midiIn, t.midiOut, t.midiSetup, t.folder.path()};
    ManualStopWatch delayWatch;
    ManualStopWatch navWatch;
};

}  // namespace kelmora::test
