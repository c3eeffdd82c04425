/*
 * Paints the panel's background pictures. drawBackground makes picture i of Image1 at its designed
 * size and shifts the painter, so control rectangles from PixelPlaces can be used as they are.
 * Pictures 0 and 2 are the bass upper sections of modules 0 and 1, and picture 1 is the drum upper
 * section. Picture 3 is the lower section of module 0, 5 that of module 1, and any other index
 * that of module 2. Each section is brushed metal with grain seeded per section, so repaints
 * match. Recesses, screws and lettering are then placed relative to the controls they label.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <array>
#include <cstdint>

#include "panel_layout.h"
#include "panel_style.h"
#include "picture_painters.h"
#include "pixel_places.h"
#include "rounding.h"

using kelmora::Control;
using panel_style::drawLegend;
using panel_style::kLegend;
using panel_style::kLegendDim;

namespace {

constexpr double kLegendSize = 6.5;

struct Surface {
    QColor top;
    QColor bottom;
};
// Top and bottom gradient colours of the three kinds of section.
const Surface kBassSurface{QColor(0x4d, 0x50, 0x57), QColor(0x39, 0x3b, 0x41)};
const Surface kDrumSurface{QColor(0x40, 0x46, 0x50), QColor(0x2e, 0x32, 0x3a)};
const Surface kLowerSurface{QColor(0x2c, 0x2e, 0x33), QColor(0x1f, 0x21, 0x25)};

// Brushed metal: a gradient with fine horizontal grain and bevelled edges.
void drawSurface(QPainter& painter, const QRectF& area, const Surface& surface, uint32_t seed) {
    QLinearGradient body(area.topLeft(), area.bottomLeft());
    body.setColorAt(0, surface.top);
    body.setColorAt(1, surface.bottom);
    painter.fillRect(area, body);
    // One grain line per pixel row. A linear congruential step whose unsigned arithmetic wraps
    // modulo 2^32 picks a shade. Because the seed is fixed per section, the grain is the same on
    // every paint.
    for (double y = area.top(); y < area.bottom(); y += 1) {
        seed = seed * 1664525u + 1013904223u;
        // Grain 0..15 lightens with alpha grain/2 and 16..31 darkens with alpha (grain-16)/2. For
        // example, 9 gives white at alpha 4 and 29 gives black at alpha 6.
        const int grain = static_cast<int>(seed >> 27);  // 0..31
        painter.fillRect(
            QRectF(area.left(), y, area.width(), 1),
            grain < 16 ? QColor(255, 255, 255, grain / 2) : QColor(0, 0, 0, (grain - 16) / 2));
    }
    // A bevel: light top and left edges, darker bottom and right edges. QRectF::bottom() is top
    // plus height, so the dark rows are the last ones inside the area.
    painter.fillRect(QRectF(area.left(), area.top(), area.width(), 1), QColor(255, 255, 255, 60));
    painter.fillRect(QRectF(area.left(), area.top(), 1, area.height()), QColor(255, 255, 255, 35));
    painter.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), QColor(0, 0, 0, 150));
    painter.fillRect(QRectF(area.right() - 1, area.top(), 1, area.height()), QColor(0, 0, 0, 130));
}

void drawScrew(QPainter& painter, const QPointF& centre) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    // A shadow offset down and right, a head lit from the upper left, and a slot line drawn across
    // it.
    painter.drawEllipse(centre + QPointF(0.4, 0.6), 2.9, 2.9);
    QRadialGradient head(centre + QPointF(-0.9, -1.1), 3.6);
    head.setColorAt(0, QColor(0xd8, 0xda, 0xde));
    head.setColorAt(1, QColor(0x62, 0x65, 0x6b));
    painter.setBrush(head);
    painter.drawEllipse(centre, 2.6, 2.6);
    painter.setPen(QPen(QColor(0x2a, 0x2b, 0x2e), 0.9));
    painter.drawLine(centre + QPointF(-1.8, 1.0), centre + QPointF(1.8, -1.0));
    painter.restore();
}

void drawStripe(QPainter& painter, const QRectF& area, const QColor& colour) {
    // A 2-pixel band 3.5 below the top, inset 13 on each side.
    painter.fillRect(QRectF(area.left() + 13, area.top() + 3.5, area.width() - 26, 2), colour);
}

// Lettering centred above or below a control.
void legendAbove(QPainter& painter, const QRect& control, const QString& text,
                 const QColor& colour = kLegend) {
    // The text box is 24 wider than the control, centred on it, and ends one pixel above its top.
    // A QRect's bottom() is its last row, so the box below starts one row clear of the control.
    drawLegend(painter, QRectF(control.left() - 12, control.top() - 11, control.width() + 24, 10),
               text, kLegendSize, colour);
}

void legendBelow(QPainter& painter, const QRect& control, const QString& text,
                 const QColor& colour = kLegendDim) {
    drawLegend(painter, QRectF(control.left() - 12, control.bottom() + 2, control.width() + 24, 9),
               text, kLegendSize, colour);
}

QRect span(const PixelPlaces& places, Control c, int first, int last) {
    // The smallest rectangle covering both entries, for example all four bank buttons for entries
    // 0..3.
    return places.at(c, first).united(places.at(c, last));
}

void drawBankButtons(QPainter& painter, const PixelPlaces& places, Control banks) {
    for (int b = 0; b < 4; ++b) {
        // Each key cap is inset 1.5 at the sides and 0.5 at the top and bottom, and is lettered A
        // to D.
        const QRectF cap = QRectF(places.at(banks, b)).adjusted(1.5, 0.5, -1.5, -0.5);
        panel_style::drawKeyCap(painter, cap, panel_style::kKeyGrey, false);
        drawLegend(painter, cap, QString(QChar('A' + b)), 7, kLegend);
    }
    legendAbove(painter, span(places, banks, 0, 3), QStringLiteral("BANK"));
}

// The pattern area of module m: current and next digits, banks, loop (and patch) readouts.
void drawPatternArea(QPainter& painter, const PixelPlaces& places, int m) {
    // DigitPatt holds two entries per module, the current digit at 2m and the next one at 2m+1.
    // Module 1 uses 2 and 3.
    legendAbove(painter, places.at(Control::DigitPatt, 2 * m), QStringLiteral("CURR"));
    legendAbove(painter, places.at(Control::DigitPatt, 2 * m + 1), QStringLiteral("NEXT"));
    constexpr std::array<Control, 3> kBanks = {Control::bank103A, Control::bank103B,
                                               Control::bank109};
    drawBankButtons(painter, places, kBanks[m]);
    legendBelow(painter, places.at(Control::LoopPt, m), QStringLiteral("LOOP"));
    // Only modules 0 and 1 have a patch readout.
    if (m < 2) legendBelow(painter, places.at(Control::PatchID, m), QStringLiteral("PATCH"));
}

void drawBassUpper(QPainter& painter, const QRectF& area, const PixelPlaces& places, int m) {
    drawSurface(painter, area, kBassSurface, 11u + m);
    drawStripe(painter, area, panel_style::kOrange);
    const QRect plate = places.at(Control::SelEditPicture, m);
    // Right-aligned in the strip from 6 inside the section's left edge to 6 short of the plate.
    drawLegend(
        painter,
        QRectF(area.left() + 6, plate.top(), plate.left() - area.left() - 12, plate.height()),
        QStringLiteral("BASS LINE"), 7, kLegendDim, Qt::AlignRight | Qt::AlignVCenter);
    // Recesses reach 3 beyond the keys and the step row.
    panel_style::drawRecess(painter, QRectF(places.at(Control::keys, m)).adjusted(-3, -3, 3, 3), 3);
    const QRect steps = places.at(Control::step103, m);
    panel_style::drawRecess(painter, QRectF(steps).adjusted(-3, -3, 3, 3), 3);
    legendBelow(painter, steps.adjusted(0, 2, 0, 2), QStringLiteral("EDIT STEP"));
}

void drawDrumUpper(QPainter& painter, const QRectF& area, const PixelPlaces& places) {
    drawSurface(painter, area, kDrumSurface, 23u);
    drawStripe(painter, area, panel_style::kTeal);

    // The song transport.
    const QRect reset = places.at(Control::ResetButton, 0);
    const QRect bar = places.at(Control::timeDisplay, 0);
    // The transport recess runs from 1.5 left of RESET to 4 past the bar display. Its top is y 13
    // and its height is FwdStep's bottom minus 10, so it ends 3 below that button.
    panel_style::drawRecess(painter,
                            QRectF(reset.left() - 1.5, 13, bar.right() + 4 - reset.left(),
                                   places.at(Control::FwdStep, 0).bottom() - 10),
                            4);
    constexpr std::array<Control, 6> kTransport = {Control::ResetButton,    Control::prevButton,
                                                   Control::nextButton,     Control::stopButton,
                                                   Control::playSongButton, Control::RecButton};
    // Paired by index with kTransport.
    const std::array<QString, 6> names = {QStringLiteral("RESET"), QStringLiteral("◀ BAR"),
                                          QStringLiteral("BAR ▶"), QStringLiteral("STOP"),
                                          QStringLiteral("PLAY"),  QStringLiteral("REC")};
    for (std::size_t i = 0; i < kTransport.size(); ++i) {
        legendAbove(painter, places.at(kTransport[i], 0), names[i]);
    }
    const QRect rwd = places.at(Control::RwdStep, 0);
    // STEP sits right-aligned, ending 4 left of the step-back button.
    drawLegend(painter,
               QRectF(reset.left(), rwd.top(), rwd.left() - reset.left() - 4, rwd.height()),
               QStringLiteral("STEP"), kLegendSize, kLegend, Qt::AlignRight | Qt::AlignVCenter);
    legendAbove(painter, bar, QStringLiteral("BAR"));

    // The program's name between the transport and the drum section.
    const QRect plate = places.at(Control::SelEditPicture, 2);
    // The logo fills the space left of the drum plate, from 10 inside the section to 14 short of
    // the plate.
    const QRectF logo(area.left() + 10, plate.top() - 9, plate.left() - area.left() - 24, 22);
    QFont font = panel_style::legendFont(19);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4.5);
    painter.setFont(font);
    painter.setPen(QColor(0xee, 0xf0, 0xf2));
    painter.drawText(logo, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KELMORA"));
    // The subtitle starts 1 right of the logo text and overlaps its last row.
    drawLegend(painter, QRectF(logo.left() + 1, logo.bottom() - 1, logo.width(), 9),
               QStringLiteral("500Z  PERFORMANCE SEQUENCER"), 6, panel_style::kTeal,
               Qt::AlignLeft | Qt::AlignVCenter);

    // Channel strips: one column per drum voice.
    const double stripTop = places.at(Control::knobSprite, 12).top();
    const double stripHeight = places.at(Control::sel109, 0).bottom() - stripTop;
    for (int v = 0; v < 7; ++v) {
        // Halfway between knob 12+v's right edge and knob 13+v's left edge, plus one. For example,
        // edges at 100 and 110 give x 106. Seven dividers fall between knobs 12 to 19.
        const double x = (places.at(Control::knobSprite, 12 + v).right() +
                          places.at(Control::knobSprite, 13 + v).left()) /
                             2.0 +
                         1;
        // A dark line with a light one to its right, so each divider reads as a groove.
        painter.fillRect(QRectF(x, stripTop, 1, stripHeight), QColor(0, 0, 0, 90));
        painter.fillRect(QRectF(x + 1, stripTop, 1, stripHeight), QColor(255, 255, 255, 22));
    }

    // The step lamps, numbered, in beats of four.
    const QRect lamps = span(places, Control::step109LED, 0, 15);
    panel_style::drawRecess(painter, QRectF(lamps).adjusted(-3, -1.5, 3, 1.5), 3);
    // Lamps are numbered 1 to 16, and the first of each four (1, 5, 9, 13) gets the brighter
    // colour.
    for (int s = 0; s < 16; ++s) {
        const QRect lamp = places.at(Control::step109LED, s);
        drawLegend(painter, QRectF(lamp.left() - 2, lamp.bottom() + 3, lamp.width() + 4, 9),
                   QString::number(s + 1), kLegendSize, s % 4 == 0 ? kLegend : kLegendDim);
    }
    constexpr std::array<int, 3> kBarOrder = {2, 0, 1};
    const std::array<QString, 3> moduleNames = {QStringLiteral("103A"), QStringLiteral("103B"),
                                                QStringLiteral("109")};
    for (int m : kBarOrder) {
        const QRect ledBar = places.at(Control::LEDBar, m);
        // Right-aligned under each LED bar, ending 4 short of its right edge; moduleNames is
        // indexed by module.
        drawLegend(painter, QRectF(ledBar.left(), ledBar.bottom() + 1, ledBar.width() - 4, 10),
                   moduleNames[m], kLegendSize, kLegendDim, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void drawLower(QPainter& painter, const QRectF& area, const PixelPlaces& places, int m) {
    drawSurface(painter, area, kLowerSurface, 37u + m);
    // Lower sections take their screws at the bottom corners; upper ones get theirs in
    // drawBackground.
    drawScrew(painter, QPointF(area.left() + 6.5, area.bottom() - 6.5));
    drawScrew(painter, QPointF(area.right() - 6.5, area.bottom() - 6.5));
    drawPatternArea(painter, places, m);
    // Only module 2's lower section also labels the tempo and start/stop controls.
    if (m != 2) return;
    legendAbove(painter, places.at(Control::knobTempo, 0), QStringLiteral("TEMPO"));
    legendBelow(painter, places.at(Control::tempoBPM, 0), QStringLiteral("BPM"));
    legendAbove(painter, places.at(Control::startStopButton, 0).adjusted(0, -1, 0, 0),
                QStringLiteral("START / STOP"));
}

}  // namespace

QPixmap drawBackground(int i, const PixelPlaces& places, double dpr) {
    // Pictures keep their designed size in pixels.
    const kelmora::TwipRect designed = kelmora::designedLayout().at(Control::Image1, i);
    const QSize size(static_cast<int>(kelmora::nearest(designed.width / 15.0)),
                     static_cast<int>(kelmora::nearest(designed.height / 15.0)));
    return panel_style::drawPicture(size.width(), size.height(), dpr, [&](QPainter& painter) {
        const QPoint origin = places.at(Control::Image1, i).topLeft();
        // Control places are in the main window's coordinates. Shifting by the picture's own
        // top-left maps them into the picture, and area is the picture in those same coordinates.
        painter.translate(-origin);
        const QRectF area(origin, size);
        switch (i) {
            case 0:
                drawBassUpper(painter, area, places, 0);
                break;
            case 1:
                drawDrumUpper(painter, area, places);
                break;
            case 2:
                drawBassUpper(painter, area, places, 1);
                break;
            default:
                // Index 3 maps to module 0 and 5 to module 1. Any other index from 3 up, such as
                // 4, maps to module 2.
                drawLower(painter, area, places, i == 3 ? 0 : i == 5 ? 1 : 2);
                break;
        }
        // The upper pictures 0 to 2 get screws in their top corners.
        if (i < 3) {
            drawScrew(painter, QPointF(area.left() + 6.5, area.top() + 6.5));
            drawScrew(painter, QPointF(area.right() - 6.5, area.top() + 6.5));
        }
    });
}
