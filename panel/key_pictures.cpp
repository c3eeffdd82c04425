/*
 * Paints the frame strips for the keyboard, step buttons, lamp buttons, start/stop key, mode
 * switch and transport keys with QPainter. Each public function takes the StripGeometry of its
 * control and hands panel_style::drawStrip a lambda that paints one frame. That frame is offset by
 * its index times strip.frameSize: downward for the keyboard, step buttons, mode switch and
 * transport keys, and sideways for the lamp and start/stop buttons. The private helpers draw
 * single keys, triangles and transport symbols. drawGlyph fills with whatever brush the caller set
 * beforehand.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/perf_record.h"
#include "panel_style.h"
#include "picture_painters.h"
#include "rounding.h"
#include "strip_geometry.h"

using kelmora::Control;
using kelmora::stripGeometry;

namespace {

// The darker cap colour used for alternate groups of four step buttons.
const QColor kKeyDark(0x45, 0x48, 0x4f);

// Top-to-bottom gradient, cream normally and orange when lit, with a thin dark outline.
void drawWhiteKey(QPainter& painter, const QRectF& key, bool lit) {
    QLinearGradient body(key.topLeft(), key.bottomLeft());
    body.setColorAt(0, lit ? QColor(0xff, 0xd8, 0x8a) : QColor(0xf6, 0xf4, 0xee));
    body.setColorAt(1, lit ? QColor(0xff, 0x96, 0x2a) : QColor(0xd2, 0xcf, 0xc6));
    painter.setPen(QPen(QColor(0x22, 0x22, 0x24), 0.8));
    painter.setBrush(body);
    painter.drawRoundedRect(key, 1.5, 1.5);
}

// The shadow is drawn first so the key body covers all of it except the part that spills right and
// down. A faint highlight line is then drawn 3 pixels above the key's bottom edge.
void drawBlackKey(QPainter& painter, const QRectF& key, bool lit) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));  // shadow on the white keys
    // adjusted widens the rectangle 1.5 to the right and extends it 1.5 downward, giving an offset
    // shadow.
    painter.drawRoundedRect(key.adjusted(0.5, 0, 1.5, 1.5), 1.5, 1.5);
    QLinearGradient body(key.topLeft(), key.bottomLeft());
    body.setColorAt(0, lit ? QColor(0xff, 0x9c, 0x30) : QColor(0x34, 0x35, 0x39));
    body.setColorAt(1, lit ? QColor(0xc2, 0x55, 0x08) : QColor(0x0c, 0x0c, 0x0e));
    painter.setPen(QPen(QColor(0x08, 0x08, 0x09), 0.8));
    painter.setBrush(body);
    painter.drawRoundedRect(key, 1.2, 1.2);
    painter.setPen(QPen(QColor(255, 255, 255, lit ? 120 : 45), 0.8));
    painter.drawLine(QPointF(key.left() + 2, key.bottom() - 3),
                     QPointF(key.right() - 2, key.bottom() - 3));
}

// The tip comes first, then two back corners at ±0.8·size vertically. back is negative when
// pointing right, so the base lies to the left of the tip.
void drawTriangle(QPainter& painter, const QPointF& tip, double size, bool pointsRight) {
    const double back = pointsRight ? -size : size;
    painter.drawPolygon(
        QPolygonF({tip, tip + QPointF(back, -size * 0.8), tip + QPointF(back, size * 0.8)}));
}

// The symbol of a transport key around its centre, in the current brush.
void drawGlyph(QPainter& painter, TransportGlyph glyph, const QPointF& c) {
    // Only the fill is drawn, in the brush the caller chose for the frame's state.
    painter.setPen(Qt::NoPen);
    switch (glyph) {
        // A bar on the left followed by two left-pointing triangles.
        case TransportGlyph::Reset:
            painter.drawRect(QRectF(c.x() - 5, c.y() - 3.2, 1.4, 6.4));
            drawTriangle(painter, c + QPointF(-3.4, 0), 3.4, false);
            drawTriangle(painter, c + QPointF(0.4, 0), 3.4, false);
            break;
        case TransportGlyph::Previous:
            drawTriangle(painter, c + QPointF(-3.6, 0), 3.6, false);
            drawTriangle(painter, c + QPointF(0.2, 0), 3.6, false);
            break;
        case TransportGlyph::Next:
            drawTriangle(painter, c + QPointF(3.6, 0), 3.6, true);
            drawTriangle(painter, c + QPointF(-0.2, 0), 3.6, true);
            break;
        case TransportGlyph::Stop:
            painter.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
            break;
        case TransportGlyph::Play:
            // The tip sits 3.6 right of the centre and the larger size makes the base reach about
            // 2.6 left of it.
            drawTriangle(painter, c + QPointF(3.6, 0), 6.2, true);
            break;
        case TransportGlyph::Record:
            painter.drawEllipse(c, 3.4, 3.4);
            break;
        case TransportGlyph::StepBack:
            painter.drawRect(QRectF(c.x() - 3.2, c.y() - 2.4, 1.1, 4.8));
            drawTriangle(painter, c + QPointF(-1.6, 0), 3, false);
            break;
        case TransportGlyph::StepForward:
            painter.drawRect(QRectF(c.x() + 2.1, c.y() - 2.4, 1.1, 4.8));
            drawTriangle(painter, c + QPointF(1.6, 0), 3, true);
            break;
    }
}

// The symbol colour for frame 2 of a transport key: green for Play, red for Record, amber for any
// other glyph.
QColor activeColour(TransportGlyph glyph) {
    switch (glyph) {
        case TransportGlyph::Play:
            return panel_style::kGreen;
        case TransportGlyph::Record:
            return panel_style::kLampRed;
        default:
            return panel_style::kAmber;
    }
}

}  // namespace

// Row r lights key r, and a row whose index matches no key in 0..12 shows none lit. White keys are
// painted before black keys so the black ones overlap them.
QPixmap drawKeyboard(double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::keys, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int row) {
        const double top = row * strip.frameSize;
        for (int key = 0; key <= 12; ++key) {
            if (kelmora::isBlackKey(key)) continue;
            // kWhiteKeyOf gives the white-key slot for a key number, and each slot is
            // kWhiteKeyWidth wide.
            const double left = kelmora::kWhiteKeyWidth * kelmora::kWhiteKeyOf[key];
            drawWhiteKey(
                painter,
                QRectF(left + 0.4, top + 0.4, kelmora::kWhiteKeyWidth - 0.8, strip.frameSize - 0.8),
                key == row);
        }
        for (int key = 0; key <= 12; ++key) {
            if (!kelmora::isBlackKey(key)) continue;
            // A black key is centred on the joint between its white slot and the next one.
            const double joint = kelmora::kWhiteKeyWidth * (kelmora::kWhiteKeyOf[key] + 1);
            drawBlackKey(painter,
                         QRectF(joint - kelmora::kBlackKeyWidth / 2, top, kelmora::kBlackKeyWidth,
                                kelmora::kBlackKeyHeight),
                         key == row);
        }
        // The felt strip behind the keys.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x7c, 0x1c, 0x16));
        // The felt strip is painted last so it lies over the tops of all keys in the row.
        painter.drawRect(QRectF(0, top, strip.width, 1.6));
    });
}

// Frame f lights step f, so a frame at or past kSteps shows no lit step.
QPixmap drawStepButtons(double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::step103, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        for (int s = 0; s < kelmora::kSteps; ++s) {
            const bool lit = s == frame;
            // Steps run 8 to a row: step 11 sits in column 3 of the second row. The column offset
            // is rounded to a whole pixel.
            const QRectF cap(kelmora::nearest(kelmora::kStepButtonPitch * (s % 8)) + 0.5,
                             frame * strip.frameSize + kelmora::kStepButtonRowPitch * (s / 8) + 0.5,
                             kelmora::kStepButtonWidth - 1.0, kelmora::kStepButtonHeight - 1.5);
            // Steps in groups of four, every other group darker.
            const QColor colour = lit                ? panel_style::kAmber
                                  : (s / 4) % 2 == 0 ? panel_style::kKeyGrey
                                                     : kKeyDark;
            panel_style::drawKeyCap(painter, cap, colour, lit);
            // In the lit frame the legend is moved 0.6 down.
            panel_style::drawLegend(painter, cap.translated(0, lit ? 0.6 : 0),
                                    QString::number(s + 1), 7,
                                    lit ? QColor(0x3a, 0x1c, 0x00) : panel_style::kLegend);
        }
    });
}

// Two frames side by side; frame 1 shows the lamp on. The key cap itself is the same in both
// frames.
QPixmap drawLampButton(const QString& legend, const QColor& lamp, double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::accent, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        const double left = frame * strip.frameSize;
        panel_style::drawLamp(painter, QRectF(left + 14, 2.5, 10, 4), lamp, frame == 1);
        const QRectF cap(left + 4, 9.5, 30, 15);
        panel_style::drawKeyCap(painter, cap, panel_style::kKeyGrey, false);
        panel_style::drawLegend(painter, cap, legend, 6.5, panel_style::kLegend);
    });
}

// Frame 1 is the playing state: green lamp on, pressed cap, and green symbols.
QPixmap drawStartStopButton(double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::startStopButton, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        const bool playing = frame == 1;
        const double left = frame * strip.frameSize;
        panel_style::drawLamp(painter, QRectF(left + 14, 2.5, 10, 4), panel_style::kGreen, playing);
        const QRectF cap(left + 3, 9, 32, 16.5);
        panel_style::drawKeyCap(painter, cap, QColor(0x6a, 0x6e, 0x76), playing);
        painter.setBrush(playing ? panel_style::kGreen : panel_style::kLegend);
        const QPointF c = cap.center() + QPointF(0, playing ? 0.6 : 0);
        // The play and stop symbols are placed left and right of the cap centre.
        drawGlyph(painter, TransportGlyph::Play, c + QPointF(-2.5, 0));
        drawGlyph(painter, TransportGlyph::Stop, c + QPointF(6.5, 0));
    });
}

// Frame 1 is song mode: SONG is amber and the lever points up. Frame 0 lights PATT and points the
// lever down.
QPixmap drawModeSwitch(double dpr) {
    const kelmora::StripGeometry strip = stripGeometry(Control::Check1, 0);
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        const bool song = frame == 1;
        const double top = frame * strip.frameSize;
        panel_style::drawLegend(painter, QRectF(0, top, strip.width, 8), QStringLiteral("SONG"),
                                6.5, song ? panel_style::kAmber : panel_style::kLegendDim);
        panel_style::drawLegend(painter, QRectF(0, top + 36, strip.width, 8),
                                QStringLiteral("PATT"), 6.5,
                                song ? panel_style::kLegendDim : panel_style::kAmber);
        // The bushing, and the lever leaning to the chosen side.
        const QPointF pivot(strip.width / 2.0, top + 22);
        panel_style::drawRecess(painter, QRectF(pivot.x() - 7, top + 11, 14, 22), 6);
        QRadialGradient nut(pivot + QPointF(-1.5, -1.5), 6);
        nut.setColorAt(0, QColor(0xe8, 0xe8, 0xea));
        nut.setColorAt(1, QColor(0x5a, 0x5c, 0x62));
        painter.setPen(QPen(QColor(0, 0, 0, 170), 0.8));
        painter.setBrush(nut);
        painter.drawEllipse(pivot, 4.6, 4.6);
        // The lever ends 9.5 above the pivot in song mode and 9.5 below it otherwise.
        const QPointF end = pivot + QPointF(0, song ? -9.5 : 9.5);
        painter.setPen(QPen(QColor(0, 0, 0, 140), 4.2, Qt::SolidLine, Qt::RoundCap));
        // A dark shadow, offset by (0.6, 0.8), is drawn before the lever so the lever covers most
        // of it.
        painter.drawLine(pivot + QPointF(0.6, 0.8), end + QPointF(0.6, 0.8));
        QLinearGradient bat(pivot + QPointF(-2, 0), pivot + QPointF(2, 0));
        bat.setColorAt(0, QColor(0xf4, 0xf4, 0xf6));
        bat.setColorAt(1, QColor(0x8a, 0x8c, 0x92));
        painter.setPen(QPen(QBrush(bat), 3.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(pivot, end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xfa, 0xfa, 0xfc));
        painter.drawEllipse(end, 2.4, 2.4);
    });
}

// The step keys use FwdStep's strip geometry and a smaller symbol; every other glyph uses
// ResetButton's geometry.
QPixmap drawTransportButton(TransportGlyph glyph, double dpr) {
    const bool small = glyph == TransportGlyph::StepBack || glyph == TransportGlyph::StepForward;
    const kelmora::StripGeometry strip =
        stripGeometry(small ? Control::FwdStep : Control::ResetButton, 0);
    // Frame 0: pattern mode (idle), 1: song mode, 2: pressed or active.
    return panel_style::drawStrip(strip, dpr, [&](QPainter& painter, int frame) {
        const double top = frame * strip.frameSize;
        const QRectF cap = small ? QRectF(2, top + 1, strip.width - 4.0, strip.frameSize - 2.5)
                                 : QRectF(2, top + 1.5, strip.width - 4.0, strip.frameSize - 4.0);
        const QColor capColour = frame == 0 ? QColor(0x3a, 0x3c, 0x41) : panel_style::kKeyGrey;
        panel_style::drawKeyCap(painter, cap, capColour, frame == 2);
        // Frame 0 has a dim symbol, frame 1 the legend colour, and frame 2 the glyph's active
        // colour.
        const QColor symbol = frame == 0   ? QColor(0x6c, 0x70, 0x78)
                              : frame == 1 ? panel_style::kLegend
                                           : activeColour(glyph);
        painter.setBrush(symbol);
        // save and restore keep this frame's translate and scale from carrying into the next
        // frame. The glyph is drawn at the origin and magnified 1.4, or 1.15 for step keys.
        painter.save();
        painter.translate(cap.center() + QPointF(0, frame == 2 ? 0.6 : 0));
        painter.scale(small ? 1.15 : 1.4, small ? 1.15 : 1.4);
        drawGlyph(painter, glyph, QPointF(0, 0));
        painter.restore();
    });
}
