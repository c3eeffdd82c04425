/*
 * Draws every panel picture once at construction, at the given device pixel ratio, and then hands
 * out references to the stored pixmaps by control and member. Most controls share one pixmap
 * across all their members: one LED bar serves all three modules, one lamp button serves all eight
 * voices. Backgrounds and name plates are stored one per member, and knob members choose among
 * three knob strips. The returned references stay valid only while this PanelPictures object
 * lives.
 */
#include "panel_pictures.h"

#include "panel_style.h"
#include "picture_painters.h"
#include "strip_geometry.h"

using kelmora::Control;

PanelPictures::PanelPictures(const PixelPlaces& places, double dpr)
    : ledBar_(drawLedBar(dpr)),
      keyboard_(drawKeyboard(dpr)),
      stepButtons_(drawStepButtons(dpr)),
      digits_(drawDigits(dpr)),
      downButton_(drawLampButton(QStringLiteral("DOWN"), panel_style::kAmber, dpr)),
      accentButton_(drawLampButton(QStringLiteral("ACCENT"), panel_style::kAmber, dpr)),
      upButton_(drawLampButton(QStringLiteral("UP"), panel_style::kAmber, dpr)),
      voiceButton_(drawLampButton(QString(), panel_style::kTeal, dpr)),
      startStopButton_(drawStartStopButton(dpr)),
      modeSwitch_(drawModeSwitch(dpr)),
      stepLamp_(drawStepLamp(dpr)) {
    // Knob image numbers 1..3 go in slots 0..2.
    for (int image = 1; image <= 3; ++image) knobs_[image - 1] = drawKnobStrip(image, dpr);
    // In module order, matching SelEditPicture's index: 103A, 103B, 109. The 109's plate is teal,
    // like its voice buttons.
    namePlates_ = {drawNamePlate(QStringLiteral("103A"), panel_style::kAmber, dpr),
                   drawNamePlate(QStringLiteral("103B"), panel_style::kAmber, dpr),
                   drawNamePlate(QStringLiteral("109"), panel_style::kTeal, dpr)};
    // Slot i holds the glyph whose value is i; forControl depends on this when it indexes by
    // static_cast<int>(TransportGlyph).
    for (int glyph = 0; glyph < 8; ++glyph) {
        transport_[glyph] = drawTransportButton(static_cast<TransportGlyph>(glyph), dpr);
    }
    // One background per Image1 member, drawn using the controls' pixel places.
    for (int i = 0; i < 6; ++i) backgrounds_[i] = drawBackground(i, places, dpr);
}

const QPixmap& PanelPictures::forControl(Control c, int index) const {
    switch (c) {
        case Control::Image1:
            return backgrounds_.at(index);
        case Control::SelEditPicture:
            return namePlates_.at(index);
        case Control::LEDBar:
            return ledBar_;
        case Control::step103:
            return stepButtons_;
        case Control::keys:
            return keyboard_;
        case Control::accent:
            return accentButton_;
        case Control::up:
            return upButton_;
        case Control::down:
            return downButton_;
        case Control::sel109:
            return voiceButton_;
        case Control::DigitPatt:
            return digits_;
        case Control::knobSprite:
            // knobImage gives the member's image number 1..3; subtracting 1 gives the slot.
            return knobs_.at(kelmora::knobImage(index) - 1);
        case Control::knobTempo:
            return knobs_[kelmora::kTempoKnobImage - 1];
        case Control::startStopButton:
            return startStopButton_;
        case Control::Check1:
            return modeSwitch_;
        case Control::ResetButton:
            return transport_[static_cast<int>(TransportGlyph::Reset)];
        case Control::prevButton:
            return transport_[static_cast<int>(TransportGlyph::Previous)];
        case Control::nextButton:
            return transport_[static_cast<int>(TransportGlyph::Next)];
        case Control::stopButton:
            return transport_[static_cast<int>(TransportGlyph::Stop)];
        case Control::playSongButton:
            return transport_[static_cast<int>(TransportGlyph::Play)];
        case Control::RecButton:
            return transport_[static_cast<int>(TransportGlyph::Record)];
        case Control::RwdStep:
            return transport_[static_cast<int>(TransportGlyph::StepBack)];
        case Control::FwdStep:
            return transport_[static_cast<int>(TransportGlyph::StepForward)];
        case Control::step109LED:
            return stepLamp_;
        // Returns the default-constructed null pixmap none_.
        default:  // click areas and readouts
            return none_;
    }
}
