/*
 * Paints a panel readout as its text centred in the widget. The text uses either the legend font
 * or a display window with the display font, and dimmer pens while the widget is disabled.
 */
#include "readout.h"

#include <QPainter>

#include "panel_style.h"

Readout::Readout(kelmora::Control control, int index, Look look, QWidget* parent)
    : PanelControl(control, index, parent), look_(look) {}

void Readout::setText(const QString& text) {
    // An unchanged text schedules no repaint.
    if (text == text_) return;
    text_ = text;
    update();
}

void Readout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts antialiased edges drawn along the box on pixel centres.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (look_ == Look::Display) {
        panel_style::drawDisplayWindow(painter, box);
        // The font size follows the widget's height: a 20-pixel readout gets 13.6 here and 14.4 as
        // a caption.
        painter.setFont(panel_style::displayFont(height() * 0.68));
        painter.setPen(isEnabled() ? panel_style::kDisplayText : panel_style::kDisplayTextOff);
    } else {
        painter.setFont(panel_style::legendFont(height() * 0.72));
        painter.setPen(isEnabled() ? panel_style::kLegend : panel_style::kLegendDim);
    }
    painter.drawText(box, Qt::AlignCenter, text_);
}
