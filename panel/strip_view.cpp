/*
 * Shows one frame of a strip by drawing the whole picture shifted back by that frame's offset; the
 * widget's bounds crop the rest.
 */
#include "strip_view.h"

#include <QPainter>

void StripView::setStrip(const QPixmap& picture, const kelmora::StripGeometry& geometry) {
    picture_ = picture;
    geometry_ = geometry;
    update();
}

void StripView::setFrame(int frame) {
    if (frame == frame_) return;
    frame_ = frame;
    update();
}

void StripView::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    // For example, frame 3 of a knob strip is drawn at x = -3 × 36 = -108.
    const double offset = -1.0 * frame_ * geometry_.frameSize;
    QPainter painter(this);
    painter.drawPixmap(geometry_.vertical ? QPointF(0, offset) : QPointF(offset, 0), picture_);
}
