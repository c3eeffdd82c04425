#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class PixelPlaces;

// The painters of the panel's pictures. Each draws one picture at the pixel size and frame
// layout of its strip (strip_geometry.h), at the device pixel ratio dpr.

// Knob picture 1, 2 or 3: 54 knobs turning from the lowest to the highest value.
QPixmap drawKnobStrip(int image, double dpr);
// A row of 16 step lamps lit at each step in turn, then the same for the edited module.
QPixmap drawLedBar(double dpr);
// The 109's step lamp, dark and lit.
QPixmap drawStepLamp(double dpr);
// Bank letter and pattern number, A1 to D8.
QPixmap drawDigits(double dpr);
// A module's name plate, lit in `glow` and dark.
QPixmap drawNamePlate(const QString& name, const QColor& glow, double dpr);
// The one-octave keyboard with each key lit in turn, then none.
QPixmap drawKeyboard(double dpr);
// The 16 step buttons with each one lit in turn.
QPixmap drawStepButtons(double dpr);
// A key with a lamp above it: off, and lit in `lamp`.
QPixmap drawLampButton(const QString& legend, const QColor& lamp, double dpr);
QPixmap drawStartStopButton(double dpr);
// The song/pattern switch: lever down (pattern), lever up (song).
QPixmap drawModeSwitch(double dpr);

enum class TransportGlyph { Reset, Previous, Next, Stop, Play, Record, StepBack, StepForward };
// A song transport key: idle in pattern mode, ready in song mode, pressed or active.
QPixmap drawTransportButton(TransportGlyph glyph, double dpr);

// Section background i of Image1, printed around the controls at their places.
QPixmap drawBackground(int i, const PixelPlaces& places, double dpr);
