#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include "strip_geometry.h"

// The look shared by the panel's pictures and readouts: colours, lettering and the parts they
// are built from (display windows, lamps, keys). Sizes are in logical pixels.
namespace panel_style {

inline const QColor kLegend{0xdd, 0xe0, 0xe4};
inline const QColor kLegendDim{0x80, 0x85, 0x8e};
inline const QColor kOrange{0xff, 0x8a, 0x1f};  // the bass-line modules
inline const QColor kTeal{0x35, 0xc8, 0xb8};    // the drum module
inline const QColor kLampRed{0xff, 0x3b, 0x2f};
inline const QColor kAmber{0xff, 0xb4, 0x3c};
inline const QColor kGreen{0x4c, 0xf0, 0x6a};
inline const QColor kDisplayText = kAmber;
inline const QColor kDisplayTextOff{0x5e, 0x48, 0x28};
inline const QColor kKeyGrey{0x5c, 0x60, 0x68};  // the plain key caps

QFont legendFont(double pixelSize);
QFont displayFont(double pixelSize);

// A transparent picture of w x h logical pixels drawn at the device pixel ratio dpr.
QPixmap newPicture(int width, int height, double dpr);

// A new picture of w x h logical pixels, drawn by draw(painter) with antialiasing on.
template <typename Draw>
QPixmap drawPicture(int width, int height, double dpr, Draw draw) {
    QPixmap picture = newPicture(width, height, dpr);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return picture;
}

// A new picture of the strip's size, drawn by drawFrame(painter, frame) for each of its frames.
template <typename DrawFrame>
QPixmap drawStrip(const kelmora::StripGeometry& strip, double dpr, DrawFrame drawFrame) {
    return drawPicture(strip.width, strip.height, dpr, [&](QPainter& painter) {
        for (int frame = 0; frame < strip.frames; ++frame) drawFrame(painter, frame);
    });
}

// Lettering in the legend font.
void drawLegend(QPainter& painter, const QRectF& box, const QString& text, double pixelSize,
                const QColor& color, Qt::Alignment flags = Qt::AlignCenter);
// A black display window sunk into the panel.
void drawDisplayWindow(QPainter& painter, const QRectF& box);
// A dark recess around a group of controls.
void drawRecess(QPainter& painter, const QRectF& box, double radius);
// A lamp lens, glowing in `color` when lit and a dark tint of it when not.
void drawLamp(QPainter& painter, const QRectF& lens, const QColor& color, bool lit);
// A key cap seen from above; pressed caps sit lower and darker.
void drawKeyCap(QPainter& painter, const QRectF& cap, const QColor& color, bool pressed);

}  // namespace panel_style
