#pragma once

#include <cstdint>

#include "panel_layout.h"

// Screen adaptation. The panel is laid out in twips for 15 twips per pixel while its pictures
// are fixed in pixels; on a screen with tx and ty twips per pixel the window, its containers and
// click areas are scaled by tx / 15 and ty / 15 so that they keep their size and place in pixels.
// Pictures keep their pixel size and are only moved; text readouts keep their size in twips and
// are moved so that their centre scales.

namespace kelmora {

// The screen's twips per pixel for its dots per inch.
int16_t twipsPerPixel(double dotsPerInch);

class kelmoraScaling {
public:
    kelmoraScaling(int16_t tx, int16_t ty) : xScale(tx / 15.0), yScale(ty / 15.0) {}

    int16_t resizeX(int16_t x) const;
    int16_t resizeY(int16_t y) const;

    double xScale;
    double yScale;
};

// Position and size scaled.
void resizeControl(TwipRect& ctl, const kelmoraScaling& scaling);
// Position scaled, size kept.
void moveControl(TwipRect& ctl, const kelmoraScaling& scaling);
int16_t getCenterX(const TwipRect& ctl);
int16_t getCenterY(const TwipRect& ctl);
void centerMove(TwipRect& ctl, int16_t cx, int16_t cy, int16_t w, int16_t h);
// Size kept, centre scaled.
void centerControl(TwipRect& ctl, const kelmoraScaling& scaling);

// The whole panel adapted: the window resized, then every control in turn, the song step
// readout ending directly below the bar readout.
PanelLayout GraphicModeAdjust(PanelLayout layout, const kelmoraScaling& scaling);

}  // namespace kelmora
