#pragma once

#include <QPixmap>
#include <array>

#include "panel_controls.h"

class PixelPlaces;

// Every picture the panel shows, drawn once at start-up at the screen's device pixel ratio.
class PanelPictures {
public:
    // The backgrounds are printed around the controls at their places.
    PanelPictures(const PixelPlaces& places, double dpr);

    // The picture that member `index` of control c shows: a strip, a background or, for the
    // step lamps, the lamp dark and lit; a null picture for click areas and readouts.
    const QPixmap& forControl(kelmora::Control c, int index) const;

private:
    std::array<QPixmap, 3> knobs_;  // knob pictures 1 to 3
    QPixmap ledBar_;
    QPixmap keyboard_;
    QPixmap stepButtons_;
    QPixmap digits_;
    std::array<QPixmap, 3> namePlates_;
    QPixmap downButton_;
    QPixmap accentButton_;
    QPixmap upButton_;
    QPixmap voiceButton_;
    QPixmap startStopButton_;
    QPixmap modeSwitch_;
    std::array<QPixmap, 8> transport_;  // in the order of TransportGlyph
    QPixmap stepLamp_;
    std::array<QPixmap, 6> backgrounds_;
    QPixmap none_;
};
