#pragma once

#include <cstdint>

#include "panel_controls.h"

// The mouse as the panel's controls report it.

namespace kelmora {

constexpr int16_t kLeftButton = 1;
constexpr int16_t kRightButton = 2;
constexpr int16_t kMiddleButton = 4;

constexpr int16_t kShiftMask = 1;
constexpr int16_t kCtrlMask = 2;
constexpr int16_t kAltMask = 4;

// button: the button pressed or released, or for a move the buttons held (a mask of the
// constants above); shift: the modifier mask; x, y: the position in the control's own pixels.
struct PanelMouse {
    int16_t button = 0;
    int16_t shift = 0;
    float x = 0;
    float y = 0;
};

// A press and release report MouseDown, MouseUp and then, for the left button released over the
// control, Click. The second press of a quick double click reports DblClick instead of MouseDown,
// and its release MouseUp alone: Click, DblClick, MouseUp.
class PanelEvents {
public:
    virtual ~PanelEvents() = default;
    virtual void MouseDown(Control c, int index, const PanelMouse& mouse) = 0;
    virtual void MouseMove(Control c, int index, const PanelMouse& mouse) = 0;
    virtual void MouseUp(Control c, int index, const PanelMouse& mouse) = 0;
    virtual void Click(Control c, int index) = 0;
    virtual void DblClick(Control c, int index) = 0;
    // A press on the panel's surface outside every control.
    virtual void Form_MouseDown(const PanelMouse& mouse) = 0;
    // A key pressed while the panel's window is active, before any control sees it: the
    // operating system's virtual-key code (32 = Space) and the modifier mask.
    virtual void Form_KeyDown(int16_t keyCode, int16_t shift) = 0;
    // A key released (not an auto-repeat's), as above.
    virtual void Form_KeyUp(int16_t keyCode, int16_t shift) = 0;
    // The panel lost the mouse and keyboard without a release (hidden, deactivated, another
    // window took the grab): a press or held key under way ends as a release would end it.
    virtual void PressLost() = 0;
};

}  // namespace kelmora
