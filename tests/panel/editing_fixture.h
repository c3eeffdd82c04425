#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/performance_panel.h"
#include "core/module_state.h"
#include "fake_panel_view.h"
#include "test_core.h"

namespace kelmora::test {

// The panel over a fresh session, linked to its core, recording the engine calls it makes.
struct EditingTest : ::testing::Test {
    EditingTest() { panel.setCore(core, delayWatch); }

    // The engine calls made since the last clear, in order.
    std::vector<Call> engineCalls() const {
        std::vector<Call> calls;
        for (const Call& c : t.log.calls()) {
            if (c.name.ends_with("32")) calls.push_back(c);
        }
        return calls;
    }
    void click(Control c, int index) { panel.Click(c, index); }
    // A press, moves and a release on control c at the given heights in its own pixels.
    void press(Control c, int index, float y, int16_t button = kLeftButton) {
        panel.MouseDown(c, index, {button, 0, 0, y});
    }
    void move(Control c, int index, float y, int16_t buttons = kLeftButton) {
        panel.MouseMove(c, index, {buttons, 0, 0, y});
    }
    void release(Control c, int index, float y, int16_t button = kLeftButton) {
        panel.MouseUp(c, index, {button, 0, 0, y});
    }

    TestCore t;
    Session& s = *t.session;
    FakePanelView view;
    kelmora::PerformancePanel panel{view, s, t.engine, t.pump};
    Core core{s,        t.engine,  panel,       t.mainWindow,   t.pump,
              t.midiIn, t.midiOut, t.midiSetup, t.folder.path()};
    ManualStopWatch delayWatch;
};

}  // namespace kelmora::test
