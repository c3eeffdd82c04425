/*
 * Paints knob frame strips. Each frame is one knob turned to an evenly spaced point of a 270°
 * sweep, with frames laid side by side along strip.frameSize. A scale of 11 ticks surrounds each
 * knob. The picture number picks the cap and pointer colours and the strip geometry, and every
 * frame uses the same centre height.
 */
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "panel_style.h"
#include "picture_painters.h"
#include "strip_geometry.h"

namespace {

struct KnobLook {
    QColor cap;
    QColor pointer;
};

// Picture 1 is the common knob, 2 the accent knobs, 3 the resonance, bass drum and tempo knobs.
KnobLook knobLook(int image) {
    switch (image) {
        case 2:
            return {QColor(0xc4, 0x3a, 0x2c), QColor(0xff, 0xf4, 0xe8)};
        case 3:
            return {QColor(0xdc, 0xd6, 0xc8), QColor(0x1c, 0x1c, 0x1e)};
        default:
            return {QColor(0x3a, 0x3d, 0x43), QColor(0xf2, 0xf2, 0xf2)};
    }
}

// The sweep runs from -135° to +135°, centred on straight up.
constexpr double kSweepDegrees = 270;

// 0° points up and angles grow clockwise, because screen y grows downward: x uses sin and y uses
// minus cos.
QPointF polar(const QPointF& centre, double radius, double degrees) {
    const double rad = degrees * std::numbers::pi / 180;
    return centre + QPointF(radius * std::sin(rad), -radius * std::cos(rad));
}

void drawScale(QPainter& painter, const QPointF& centre) {
    for (int tick = 0; tick <= 10; ++tick) {
        // Tick 0 is at -135°, tick 5 at 0° (up) and tick 10 at +135°. The end ticks are longer and
        // brighter.
        const double angle = -kSweepDegrees / 2 + kSweepDegrees * tick / 10;
        const bool end = tick == 0 || tick == 10;
        painter.setPen(QPen(end ? panel_style::kLegend : panel_style::kLegendDim, end ? 1.3 : 1.0,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(polar(centre, 13.3, angle), polar(centre, end ? 15.6 : 15.0, angle));
    }
}

// One knob turned to `angle` degrees, 0 pointing up.
void drawKnob(QPainter& painter, const QPointF& centre, double angle, const KnobLook& look) {
    drawScale(painter, centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));  // shadow
    painter.drawEllipse(centre + QPointF(0.6, 1.2), 11.6, 11.6);

    QRadialGradient skirt(centre + QPointF(-3, -4), 15);
    skirt.setColorAt(0, QColor(0x3a, 0x3c, 0x41));
    skirt.setColorAt(1, QColor(0x0c, 0x0c, 0x0e));
    painter.setBrush(skirt);
    painter.drawEllipse(centre, 11.5, 11.5);

    QRadialGradient cap(centre + QPointF(-2.8, -3.2), 11);
    cap.setColorAt(0, look.cap.lighter(150));
    cap.setColorAt(0.55, look.cap);
    cap.setColorAt(1, look.cap.darker(160));
    painter.setBrush(cap);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 0.8));
    painter.drawEllipse(centre, 8.4, 8.4);

    // The skirt's index line and the cap's pointer turn together.
    painter.setPen(QPen(QColor(0xf6, 0xf6, 0xf6), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(polar(centre, 9.2, angle), polar(centre, 11.3, angle));
    painter.setPen(QPen(look.pointer, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(polar(centre, 2.2, angle), polar(centre, 7.6, angle));
}

}  // namespace

QPixmap drawKnobStrip(int image, double dpr) {
    // Picture 1 takes the knob geometry at index 0; any other picture takes index 5.
    const kelmora::StripGeometry strip =
        stripGeometry(kelmora::Control::knobSprite, image == 1 ? 0 : 5);
    const KnobLook look = knobLook(image);
    const int last = strip.frames - 1;
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        // Each knob is centred 18 pixels into its frame.
        const QPointF centre(frame * strip.frameSize + 18.0, strip.height / 2.0);
        // Frame 0 points to -135° and the last frame to +135°, with equal steps between them.
        drawKnob(painter, centre, -kSweepDegrees / 2 + kSweepDegrees * frame / last, look);
    });
}
