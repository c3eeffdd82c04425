/*
 * Drawing helpers shared by the picture painters: fonts sized in pixels, blank pictures sized for
 * the device pixel ratio, and painters for legends, display windows, recesses, lamps and key caps.
 * Every painting helper saves the painter's state first and restores it at the end, so the
 * caller's pen, brush and font come back unchanged. Each helper builds its part in layers from
 * back to front: a shadow or dark rim, then a gradient body, then a highlight.
 */
#include "panel_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace panel_style {

// The pixel size is rounded and kept at least 1, so a scaled size of 0.4 becomes 1 rather than 0.
// Letters are spaced 0.3 pixels apart.
QFont legendFont(double pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return font;
}

QFont displayFont(double pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    return font;
}

// Width and height are logical units; the backing pixels are rounded up, e.g. 21 at dpr 1.25 gives
// 27. Setting the ratio lets painters draw in logical units. The fill clears the pixmap, which
// otherwise starts with unset contents.
QPixmap newPicture(int width, int height, double dpr) {
    QPixmap picture(static_cast<int>(std::ceil(width * dpr)),
                    static_cast<int>(std::ceil(height * dpr)));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    return picture;
}

// Qt's drawText takes the alignment as an int, hence the cast.
void drawLegend(QPainter& painter, const QRectF& box, const QString& text, double pixelSize,
                const QColor& color, Qt::Alignment flags) {
    painter.save();
    painter.setFont(legendFont(pixelSize));
    painter.setPen(color);
    painter.drawText(box, static_cast<int>(flags), text);
    painter.restore();
}

// The faint white copy, shifted 0.8 down, shows only below the dark window and reads as a lit
// lower edge. The gradient glass is inset 1 pixel so a black rim stays around it.
void drawDisplayWindow(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));  // the lit lower edge of the cut-out
    painter.drawRoundedRect(box.adjusted(0, 0.8, 0, 0.8), 2, 2);
    painter.setBrush(QColor(0x05, 0x05, 0x07));
    painter.drawRoundedRect(box, 2, 2);
    QLinearGradient glass(box.topLeft(), box.bottomLeft());
    glass.setColorAt(0, QColor(0x1c, 0x1d, 0x22));
    glass.setColorAt(1, QColor(0x0a, 0x0a, 0x0d));
    painter.setBrush(glass);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 1.5, 1.5);
    painter.restore();
}

// A pale line offset one pixel down, then a dark outline with a translucent fill over it.
void drawRecess(QPainter& painter, const QRectF& box, double radius) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 34), 1));
    painter.drawRoundedRect(box.adjusted(0.5, 1.5, 0.5, 1.5), radius, radius);
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1));
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

// The corner radius is 30% of the shorter side, e.g. 1.8 for a 10 x 6 lens.
void drawLamp(QPainter& painter, const QRectF& lens, const QColor& color, bool lit) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const double radius = std::min(lens.width(), lens.height()) * 0.3;
    if (lit) {
        // The glow spills a little around the lens.
        QRadialGradient glow(lens.center(), std::max(lens.width(), lens.height()) * 0.9);
        QColor halo = color;
        halo.setAlpha(110);
        glow.setColorAt(0, halo);
        glow.setColorAt(1, Qt::transparent);
        painter.setBrush(glow);
        painter.drawRect(lens.adjusted(-3, -3, 3, 3));
    }
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRoundedRect(lens.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    // The gradient's centre sits 15% of the height above the lens centre, so the top of the lens
    // looks brighter.
    QRadialGradient body(lens.center() - QPointF(0, lens.height() * 0.15),
                         std::max(lens.width(), lens.height()) * 0.75);
    if (lit) {
        body.setColorAt(0, color.lighter(170));
        body.setColorAt(0.35, color);
        body.setColorAt(1, color.darker(130));
    } else {
        // Unlit, the lens keeps only a trace of its colour, darkened by factors of 420 and 900.
        body.setColorAt(0, color.darker(420));
        body.setColorAt(1, color.darker(900));
    }
    painter.setBrush(body);
    painter.drawRoundedRect(lens, radius, radius);
    // A small reflection on the lens.
    painter.setBrush(QColor(255, 255, 255, lit ? 120 : 40));
    // The reflection is stronger when lit (alpha 120) than dark (alpha 40).
    painter.drawEllipse(QRectF(lens.left() + lens.width() * 0.2, lens.top() + lens.height() * 0.12,
                               lens.width() * 0.35, lens.height() * 0.22));
    painter.restore();
}

// A raised cap casts a shadow 1.2 pixels below itself. A pressed cap drops no shadow, moves down
// 0.6 and is darkened by 125. The radius is 18% of the shorter side.
void drawKeyCap(QPainter& painter, const QRectF& cap, const QColor& color, bool pressed) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const double radius = std::min(cap.width(), cap.height()) * 0.18;
    if (!pressed) {  // shadow under a raised cap
        painter.setBrush(QColor(0, 0, 0, 110));
        painter.drawRoundedRect(cap.translated(0, 1.2), radius, radius);
    }
    const QRectF face = pressed ? cap.translated(0, 0.6) : cap;
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(face, radius, radius);
    QLinearGradient body(face.topLeft(), face.bottomLeft());
    const QColor base = pressed ? color.darker(125) : color;
    body.setColorAt(0, base.lighter(135));
    body.setColorAt(0.5, base);
    body.setColorAt(1, base.darker(135));
    painter.setBrush(body);
    // The gradient face is inset 0.7 so the near-black layer under it shows as an outline.
    painter.drawRoundedRect(face.adjusted(0.7, 0.7, -0.7, -0.7), radius, radius);
    painter.restore();
}

}  // namespace panel_style
