#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "panel_controls.h"

// Where the panel's controls lie, in twips (15 to a pixel on the screen the panel was laid out
// for), relative to the panel's client area.

namespace kelmora {

struct TwipRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct PanelLayout {
    int16_t width = 0;  // the client area
    int16_t height = 0;
    std::array<std::vector<TwipRect>, kControlKinds> controls;

    TwipRect& at(Control c, int index) { return controls[controlIndex(c)].at(index); }
    const TwipRect& at(Control c, int index) const { return controls[controlIndex(c)].at(index); }
    bool operator==(const PanelLayout&) const = default;
};

// Every control at its designed place and size, the window 9765 x 5985 twips (651 x 399 pixels).
PanelLayout designedLayout();

// What a readout shows before anything writes it.
std::string designedText(Control c);

struct TwipPoint {
    int32_t left;
    int32_t top;
};

// Where the panel goes in the main window's client area: centred across the main window's
// outer width, its top at a third of the vertical centring offset less 3 twips per 15 of ty,
// both scaled for tx and ty twips per pixel. A main window smaller than the panel leaves the
// panel at 0 rather than pushing it out of sight.
TwipPoint panelPlacement(int32_t mainWidth, int32_t mainHeight, const PanelLayout& panel,
                         int32_t tx, int32_t ty);

}  // namespace kelmora
