#pragma once

#include <string>
#include <vector>

#include "core/module_state.h"
#include "panel_fixture.h"

namespace kelmora::test {

// The panel fixture with the engine calls it records and mouse gestures on its controls.
struct EditingTest : PanelFixture {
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
};

}  // namespace kelmora::test
