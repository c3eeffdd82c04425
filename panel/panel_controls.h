#pragma once

#include <cstdint>

// The controls of the performance panel. Each is an array; the index is the member's number
// (module, knob, step, key, ...) as the panel's handlers take it.

namespace kelmora {

// Listed bottom to top: a control lies over every control listed before it.
enum class Control : uint8_t {
    Image1,          // 0..5 section backgrounds: upper 103A, middle, 103B, then the lower three
    ediSel,          // 0..2 click area over a module's section
    edi109,          // click area over the lower middle; selects the 109
    PlayHit,         // click area around the start/stop button
    SelEditPicture,  // 0..2 name plate of module m
    LEDBar,          // 0..2 step lamps of module m
    step103,         // 0..1 the step buttons' picture
    keys,            // 0..1 the keyboard picture
    accent,          // 0..1
    up,              // 0..1
    down,            // 0..1
    sel109,          // 0..7 voice buttons
    DigitPatt,       // 0..5: 2m current, 2m + 1 next bank and pattern of module m
    knobSprite,      // 0..19
    knobTempo,
    startStopButton,
    Check1,  // the song/pattern mode switch
    ResetButton,
    prevButton,
    nextButton,
    stopButton,
    playSongButton,
    RecButton,
    RwdStep,
    FwdStep,
    step109LED,  // 0..15
    UserTitle,   // 0..19 knob captions
    Offset109,   // 0..6 drum-note readouts
    LoopPt,      // 0..2
    PatchID,     // 0..1
    tempoBPM,
    timeDisplay,
    microDisplay,
    step103A,       // 0..15 click areas over the step buttons
    step103B,       // 0..15
    sel103AButton,  // 0..12 click areas over the keys
    sel103BButton,  // 0..12
    bank103A,       // 0..3
    bank103B,       // 0..3
    bank109,        // 0..3
};

constexpr int kControlKinds = static_cast<int>(Control::bank109) + 1;

enum class ControlKind : uint8_t {
    Picture,    // a fixed picture
    ClickArea,  // transparent; only takes the mouse
    Strip,      // shows one frame of an image strip
    Lamp,       // the 109's step lamp: lit or dark
    Readout,    // a line of text
};

struct ControlInfo {
    const char* name;
    int count;
    ControlKind kind;
};

const ControlInfo& controlInfo(Control c);

constexpr int controlIndex(Control c) {
    return static_cast<int>(c);
}

}  // namespace kelmora
