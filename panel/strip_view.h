#pragma once

#include <QPixmap>

#include "panel_control.h"
#include "strip_geometry.h"

// One frame of an image strip, as if the strip lay at -frame x frameSize inside this widget
// and the widget clipped the rest. Also serves fixed pictures (one frame) and the 109's step
// lamps (frame 1 lit).
class StripView : public PanelControl {
public:
    using PanelControl::PanelControl;

    void setStrip(const QPixmap& picture, const kelmora::StripGeometry& geometry);
    int frame() const { return frame_; }
    void setFrame(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    kelmora::StripGeometry geometry_{};
    int frame_ = 0;
};
