/*
 * Converts the panel layout from twips to pixels. Each coordinate is divided by the screen's twips
 * per pixel on its axis, then rounded to the nearest integer, with halves going to the even one.
 */
#include "pixel_places.h"

#include <utility>

#include "rounding.h"

PixelPlaces::PixelPlaces(kelmora::PanelLayout layout, int16_t tx, int16_t ty)
    : layout_(std::move(layout)), tx_(tx), ty_(ty) {}

int PixelPlaces::x(int twips) const {
    return static_cast<int>(kelmora::nearest(static_cast<double>(twips) / tx_));
}

int PixelPlaces::y(int twips) const {
    return static_cast<int>(kelmora::nearest(static_cast<double>(twips) / ty_));
}

QRect PixelPlaces::at(kelmora::Control c, int index) const {
    const kelmora::TwipRect& r = layout_.at(c, index);
    // Width and height are rounded on their own and not taken from the rounded right edge. At 15
    // twips per pixel, left 22 and width 22 give 1 and 1, although the right edge at 44 twips
    // would round to 3.
    return {x(r.left), y(r.top), x(r.width), y(r.height)};
}

QSize PixelPlaces::panelSize() const {
    return {x(layout_.width), y(layout_.height)};
}
