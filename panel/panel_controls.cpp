/*
 * Each panel control's name, member count and widget kind, kept in one compile-time table that
 * controlInfo reads by the control's enumerator value.
 */
#include "panel_controls.h"

#include <array>

namespace kelmora {
namespace {

using enum ControlKind;

// Rows must stay in the order of the Control enum, because the row number is the enumerator's
// value; each count matches the index range noted beside that enumerator, e.g. Image1 has 6
// members, 0..5.
constexpr std::array<ControlInfo, kControlKinds> kControls = {{
    {"Image1", 6, Picture},
    {"ediSel", 3, ClickArea},
    {"edi109", 1, ClickArea},
    {"PlayHit", 1, ClickArea},
    {"SelEditPicture", 3, Strip},
    {"LEDBar", 3, Strip},
    {"step103", 2, Strip},
    {"keys", 2, Strip},
    {"accent", 2, Strip},
    {"up", 2, Strip},
    {"down", 2, Strip},
    {"sel109", 8, Strip},
    {"DigitPatt", 6, Strip},
    {"knobSprite", 20, Strip},
    {"knobTempo", 1, Strip},
    {"startStopButton", 1, Strip},
    {"Check1", 1, Strip},
    {"ResetButton", 1, Strip},
    {"prevButton", 1, Strip},
    {"nextButton", 1, Strip},
    {"stopButton", 1, Strip},
    {"playSongButton", 1, Strip},
    {"RecButton", 1, Strip},
    {"RwdStep", 1, Strip},
    {"FwdStep", 1, Strip},
    {"step109LED", 16, Lamp},
    {"UserTitle", 20, Readout},
    {"Offset109", 7, Readout},
    {"LoopPt", 3, Readout},
    {"PatchID", 2, Readout},
    {"tempoBPM", 1, Readout},
    {"timeDisplay", 1, Readout},
    {"microDisplay", 1, Readout},
    {"step103A", 16, ClickArea},
    {"step103B", 16, ClickArea},
    {"sel103AButton", 13, ClickArea},
    {"sel103BButton", 13, ClickArea},
    {"bank103A", 4, ClickArea},
    {"bank103B", 4, ClickArea},
    {"bank109", 4, ClickArea},
}};

}  // namespace

// Looks the row up directly by enumerator value, e.g. ediSel (value 1) gives {"ediSel", 3,
// ClickArea}.
const ControlInfo& controlInfo(Control c) {
    return kControls[controlIndex(c)];
}

}  // namespace kelmora
