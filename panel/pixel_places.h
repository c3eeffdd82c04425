#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>

#include "panel_layout.h"

// The panel's layout in pixels on a screen of tx x ty twips per pixel.
class PixelPlaces {
public:
    PixelPlaces(kelmora::PanelLayout layout, int16_t tx, int16_t ty);

    QRect at(kelmora::Control c, int index) const;
    QSize panelSize() const;

private:
    int x(int twips) const;
    int y(int twips) const;

    kelmora::PanelLayout layout_;
    int16_t tx_;
    int16_t ty_;
};
