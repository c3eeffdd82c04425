/*
 * Draws the panel's film-strip pictures. Each function hands panel_style::drawStrip a geometry and
 * a callback that paints one numbered frame at that frame's offset within the strip. The LED bar's
 * frames are stacked downward; the other strips run sideways. A control shows a state by choosing
 * one of these frame numbers, so the frame order here must match the numbers the panel's behaviour
 * shows.
 */
#include <QPainter>
#include <QRadialGradient>

#include "core/perf_record.h"
#include "panel_style.h"
#include "picture_painters.h"
#include "strip_geometry.h"

using kelmora::Control;
using kelmora::stripGeometry;

// Frames below kSteps show a plain housing and those from kSteps up an amber, edited one, each
// with one lamp lit at frame % kSteps; frame kSteps + 3, for example, lights lamp 3 in the amber
// housing.
QPixmap drawLedBar(double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::LEDBar, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        const bool edited = frame >= kelmora::kSteps;
        const double top = frame * strip.frameSize;
        // The container shows 14 of the frame's 15 rows.
        const QRectF housing(0.5, top + 0.5, strip.width - 5.0, 13);
        painter.setPen(edited ? QPen(panel_style::kAmber, 1) : QPen(QColor(0, 0, 0, 200), 1));
        painter.setBrush(edited ? QColor(0x2a, 0x20, 0x16) : QColor(0x12, 0x13, 0x15));
        painter.drawRoundedRect(housing, 2.5, 2.5);
        for (int s = 0; s < kelmora::kSteps; ++s) {
            // Lamps sit at a fixed pitch from the first lamp's position, and each lens is inset
            // from its lamp's cell.
            const double left = kelmora::kLedBarFirstLamp + s * kelmora::kStepLampPitch;
            const QRectF lens(left + 3.5, top + 4, kelmora::kStepLampWidth - 7, 6);
            panel_style::drawLamp(painter, lens, panel_style::kLampRed,
                                  s == frame % kelmora::kSteps);
        }
    });
}

QPixmap drawStepLamp(double dpr) {
    const kelmora::StripGeometry strip = kelmora::kStepLampStrip;
    // Frame 0 is the dark lamp and frame 1 the lit one, which is the frame KelmoraPanel::lampLit
    // tests for.
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int lit) {
        panel_style::drawLamp(
            painter, QRectF(lit * strip.frameSize + 3, 3, strip.frameSize - 6, strip.height - 6),
            panel_style::kLampRed, lit == 1);
    });
}

QPixmap drawDigits(double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::DigitPatt, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        const double left = frame * strip.frameSize;
        const QRectF window(left + 0.5, 0.5, strip.frameSize - 1.0, strip.height - 1.0);
        panel_style::drawDisplayWindow(painter, window);
        // Frames count patterns in banks of eight, so frame 10 reads "B3": letter 'A' + 10 / 8,
        // number 10 % 8 + 1.
        const QString pair = QString(QChar('A' + frame / 8)) + QString::number(frame % 8 + 1);
        painter.setFont(panel_style::displayFont(12));
        QColor glow = panel_style::kLampRed;
        glow.setAlpha(70);
        painter.setPen(glow);
        // A faint copy drawn slightly lower, before the bright text, gives the digits a glow.
        painter.drawText(window.translated(0, 0.6), Qt::AlignCenter, pair);
        painter.setPen(panel_style::kLampRed.lighter(115));
        painter.drawText(window, Qt::AlignCenter, pair);
    });
}

QPixmap drawNamePlate(const QString& name, const QColor& glow, double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::SelEditPicture, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        // Frame 0 is the lit plate and any other frame the dark one.
        const bool lit = frame == 0;
        const QRectF plate(frame * strip.frameSize + 1.5, 1.5, strip.frameSize - 3.0,
                           strip.height - 3.0);
        panel_style::drawDisplayWindow(painter, plate.adjusted(-1, -1, 1, 1));
        if (lit) {  // the backlight
            // The backlight fades from the glow colour at the centre to transparent at six tenths
            // of the plate's width.
            QRadialGradient light(plate.center(), plate.width() * 0.6);
            QColor warm = glow;
            warm.setAlpha(90);
            light.setColorAt(0, warm);
            light.setColorAt(1, QColor(0, 0, 0, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(light);
            painter.drawRoundedRect(plate, 2, 2);
        }
        QFont font = panel_style::legendFont(14);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        painter.setFont(font);
        painter.setPen(lit ? glow.lighter(130) : QColor(0x4a, 0x4d, 0x54));
        painter.drawText(plate, Qt::AlignCenter, name);
    });
}
