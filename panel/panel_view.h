#pragma once

#include <string>

#include "panel_controls.h"

// What the panel's behaviour shows on the screen, and reads back from it.

namespace kelmora {

class PanelView {
public:
    virtual ~PanelView() = default;

    // The frame that a strip control shows; each control starts at frame 0.
    virtual int frame(Control c, int index) const = 0;
    virtual void showFrame(Control c, int index, int frame) = 0;

    // The text of a readout.
    virtual std::string text(Control c, int index) const = 0;
    virtual void setText(Control c, int index, const std::string& text) = 0;

    // The 109's step lamps.
    virtual bool lampLit(int step) const = 0;
    virtual void setLampLit(int step, bool lit) = 0;

    // The screen's twips per pixel vertically: the readout drags measure travel in twips.
    virtual int twipsPerPixelY() const = 0;

    // A disabled control takes no mouse input; a disabled readout is grayed.
    virtual void setEnabled(Control c, int index, bool enabled) = 0;

    // The behaviour the view reports its events to is going: from now on none reaches it (the
    // view outlives it and still hides, loses focus and sees keys while its window closes).
    virtual void releaseEvents() = 0;
};

}  // namespace kelmora
