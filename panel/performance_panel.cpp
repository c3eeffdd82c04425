/*
 * This implements the panel's refreshes, the core's hooks and the routing of mouse events on top
 * of PanelView. The Session's record holds the values, and each refresh maps them to a strip frame
 * or readout text through the free mappers here. It writes the result through showFrame,
 * showNumber or a direct text compare only when the view differs. Mouse and click events go first
 * to the drag, edit and song-transport handlers, and fall through to the remaining controls only
 * when those decline them. The view is held by reference and is told to release its events when
 * the panel goes.
 */
#include "performance_panel.h"

#include <algorithm>
#include <charconv>

#include "core/defaults.h"
#include "core/module_state.h"
#include "knob_drag.h"
#include "rounding.h"

namespace kelmora {
namespace {

using enum Control;

}  // namespace

// Any value other than kFalse, not only kTrue, gives frame 1.
int flagFrame(int16_t flag) {
    return flag != kFalse ? 1 : 0;
}

// Records are checked where they come in; the clamps only keep the indexes inside the arrays.
int currentIndex(uint8_t bank, uint8_t patt) {
    // Bank 9 with pattern 200, for example, is read as bank 3, pattern 7.
    return patternIndex(std::min<int>(bank, 3), std::min<int>(patt, 7));
}

int knobFrame(int value) {
    // The factor is 53/127, so 127 maps exactly to frame 53 and 0 to frame 0.
    return static_cast<int>(nearest(value * 0.4173228346457));
}

int tempoFrame(int tempo) {
    // A tempo 100 BPM above the minimum gives 5300 / 200 = 26, since integer division drops the
    // half.
    return ((tempo - kMinTempo) * 53) / 200;
}

int numberShown(const std::string& text) {
    const auto start = text.find_first_not_of(' ');
    // A blank or empty text reads as 0.
    if (start == std::string::npos) return 0;
    int value = 0;
    // When from_chars finds no digits it leaves value untouched, so "NONE" reads as 0. A leading
    // minus is accepted, so "-1" reads as -1.
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

PerformancePanel::PerformancePanel(PanelView& view, Session& session, Engine& engine,
                                   EventPump& pump)
    : view_(view), session_(session), engine_(engine), pump_(pump) {}

PerformancePanel::~PerformancePanel() {
    // From here on the view sends no more events to this panel, although the view itself lives on.
    view_.releaseEvents();
}

void PerformancePanel::loadKnobs() {
    // Only knobs from index 12 up are set to their default frame; the lower knobs keep what they
    // show.
    for (int k = 12; k < kKnobs; ++k) showFrame(knobSprite, k, knobFrame(defaultKnobValue(k)));
    // setEditSel returns early when its module is already edited. After the call for 1, editSel is
    // 1 either way, so the final call for 2 always runs and leaves the 109 edited.
    for (int m = 0; m < kModules; ++m) setEditSel(m);
}

void PerformancePanel::showFrame(Control c, int index, int frame) {
    if (view_.frame(c, index) != frame) view_.showFrame(c, index, frame);
}

void PerformancePanel::showNumber(Control c, int index, int value) {
    // The compare goes through numberShown, so " 5" counts as showing 5, and "NONE" counts as
    // showing 0.
    if (numberShown(view_.text(c, index)) != value) view_.setText(c, index, std::to_string(value));
}

void PerformancePanel::refreshTempo() {
    int16_t& tempo = session_.perfRecord.tempo;
    // The tempo in the record is clamped before use, so both the knob frame and the division below
    // see an in-range value.
    tempo = std::clamp<int16_t>(tempo, kMinTempo, kMaxTempo);
    session_.bDirty = true;
    showFrame(knobTempo, 0, tempoFrame(tempo));
    view_.setText(tempoBPM, 0, std::to_string(tempo));
    // At 120 BPM: 60000 / 120 = 500, / 4 = 125, / 2 = 62 with integer division.
    session_.drawBudget = ((60000 / tempo) / 4) / 2;
    // The flag is raised only while playing; when stopped, the new tempo simply sits in the
    // record.
    if (session_.bPlaying) session_.perfRecord.tempoChanged = kTrue;
}

void PerformancePanel::setEditSel(int n) {
    if (n == session_.editSel) return;
    for (int m = 0; m < kModules; ++m) {
        // Unselected name plates show frame 1 and the selected one frame 0.
        if (m != n) showFrame(SelEditPicture, m, 1);
    }
    showFrame(SelEditPicture, n, 0);
    session_.editSel = static_cast<int16_t>(n);
    // While playing, the next step redraws the LED bars.
    if (session_.bPlaying) return;
    for (int m = 0; m < kModules; ++m) {
        // The edited module's bar uses the second half of the strip: for the edited module, step 3
        // shows frame kSteps + 3.
        setLEDBarFrame(m, session_.moduleStep[m] + (m == n ? kSteps : 0));
    }
}

void PerformancePanel::setUserTitle(int k, const std::string& caption) {
    view_.setText(UserTitle, k, caption);
}

void PerformancePanel::refreshCurrBankPatt(int m) {
    const ModuleState state = moduleState(session_.perfRecord, m);
    // Digit 2m shows the current pair and digit 2m+1 the next one.
    showFrame(DigitPatt, 2 * m, currentIndex(state.currBank, state.currPatt));
    if (m < 2) {
        refresh103Patt(m);
    } else {
        // Re-selecting the same lane deselects nothing and redraws the 109's pattern.
        sel109Drum(session_.perfRecord.m109.selDrum);
    }
}

void PerformancePanel::setNextBankPatt(int m, int bank, int patt) {
    showFrame(DigitPatt, 2 * m + 1, patternIndex(bank, patt));
}

void PerformancePanel::sel109Drum(int lane) {
    Module109& drums = session_.perfRecord.m109;
    // The old lane's button goes dark only when the lane changes; refresh109Patt then lights the
    // new one.
    if (lane != drums.selDrum) showFrame(sel109, drums.selDrum, 0);
    drums.selDrum = static_cast<uint8_t>(lane);
    refresh109Patt(lane);
}

void PerformancePanel::refresh109Patt(int v) {
    const Module109& drums = session_.perfRecord.m109;
    const Pattern109& p = drums.pattern[currentIndex(drums.currBank, drums.currPatt)];
    showFrame(sel109, v, 1);
    // Each lamp is written only when it differs from the stored hit.
    for (int s = 0; s < kSteps; ++s) showStoredHit(s);
    for (int voice = 0; voice < kDrumVoices; ++voice) {
        showNumber(Offset109, voice, p.drumNote[voice]);
    }
    showNumber(LoopPt, 2, p.loopPoint + 1);
}

void PerformancePanel::showStoredHit(int s) {
    const Module109& drums = session_.perfRecord.m109;
    const Pattern109& p = drums.pattern[currentIndex(drums.currBank, drums.currPatt)];
    // A selDrum past the last lane reads the last lane.
    const bool hit = p.step[s].bOn[std::min<int>(drums.selDrum, kDrumLanes - 1)] != 0;
    if (view_.lampLit(s) != hit) view_.setLampLit(s, hit);
}

void PerformancePanel::refresh103Patt(int m) {
    const Module103& module = session_.perfRecord.m103[m];
    const Pattern103& p = module.pattern[currentIndex(module.currBank, module.currPatt)];
    // An edit step past the end reads the last step.
    const int editStep = std::min<int>(module.editStep, kSteps - 1);
    const Step103& s = p.step[editStep];
    // A step whose note is off shows the keyboard with no key lit.
    showFrame(keys, m, s.noteOn != kFalse ? s.note : kRestRow);
    showFrame(accent, m, flagFrame(s.accent));
    showFrame(down, m, flagFrame(s.down));
    showFrame(up, m, flagFrame(s.up));
    showFrame(step103, m, editStep);
    showNumber(LoopPt, m, p.loopPoint + 1);
    // Patch 0 and "NONE" both read as 0, so 0 is always written.
    if (numberShown(view_.text(PatchID, m)) != p.patch || p.patch == 0) {
        // A patch of -1 is written as "NONE".
        view_.setText(PatchID, m, p.patch == -1 ? "NONE" : std::to_string(p.patch));
    }
}

void PerformancePanel::midiKnobUpdate(int k) {
    const int16_t value = session_.perfRecord.knobValue[k];
    // In song mode the value goes to PrepareController32; otherwise it goes to SetController32.
    if (session_.bSongMode) {
        engine_.PrepareController32(k, value);
    } else {
        engine_.SetController32(k, value);
    }
}

void PerformancePanel::refreshKnob(int k) {
    refreshKnobGfx(k);
    // The knob's picture is redrawn first, then its value is sent to the engine.
    midiKnobUpdate(k);
}

void PerformancePanel::refreshKnobGfx(int k) {
    session_.bDirty = true;
    showFrame(knobSprite, k, knobFrame(session_.perfRecord.knobValue[k]));
}

void PerformancePanel::DisplaySongTime(int bar) {
    // Bars are counted from 0 and shown from 1.
    showNumber(timeDisplay, 0, bar + 1);
}

void PerformancePanel::setLEDBarFrame(int m, int frame) {
    showFrame(LEDBar, m, frame);
}

void PerformancePanel::setLoopPt(int m, int length) {
    // The length is shown as given, with none of the +1 the loop-point refreshes add.
    showNumber(LoopPt, m, length);
}

int PerformancePanel::loopPtShown(int m) const {
    return numberShown(view_.text(LoopPt, m));
}

void PerformancePanel::setMicroDisplay(const std::string& text) {
    // The text is compared exactly, with no number parsing.
    if (view_.text(microDisplay, 0) != text) view_.setText(microDisplay, 0, text);
}

void PerformancePanel::refreshAll() {
    refresh103Patt(0);
    refresh103Patt(1);
    refresh109Patt(session_.perfRecord.m109.selDrum);
    // Each knob's value is sent to the engine as well as redrawn.
    for (int k = 0; k < kKnobs; ++k) refreshKnob(k);
}

void PerformancePanel::MouseDown(Control c, int index, const PanelMouse& mouse) {
    // Only the press that a control accepts starts a drag.
    drag_.reset();
    // A control the drag handler accepts gets no other mouse-down handling.
    if (dragMouseDown(c, index, mouse)) return;
    switch (c) {
        case stopButton:
            stopButton_MouseDown();
            break;
        case knobSprite:
            knobSprite_MouseDown(index, mouse);
            break;
        case knobTempo:
            knobTempo_MouseDown(mouse);
            break;
        case FwdStep:
        case RwdStep:
            stepMouseDown(c == FwdStep);
            break;
        case nextButton:
        case prevButton:
            barMouseDown(c == nextButton);
            break;
        case ResetButton:
            ResetButton_MouseDown();
            break;
        default:
            break;
    }
}

void PerformancePanel::MouseMove(Control c, int index, const PanelMouse& mouse) {
    if (dragMouseMove(c, index, mouse)) return;
    if (c == knobSprite) knobSprite_MouseMove(index, mouse);
    // Knob moves reach the knob handlers only when no drag handler claimed them.
    if (c == knobTempo) knobTempo_MouseMove(mouse);
}

void PerformancePanel::MouseUp(Control c, int index, const PanelMouse& mouse) {
    if (dragMouseUp(c, index, mouse)) return;
    switch (c) {
        case stopButton:
            stopButton_MouseUp();
            break;
        case FwdStep:
        case RwdStep:
        case nextButton:
        case prevButton:
            // Any of the four held transport buttons ends its press on release.
            endNavPress();
            break;
        case ResetButton:
            // The reset button goes back to its unpressed frame.
            showFrame(ResetButton, 0, songButtonFrame(false));
            break;
        default:
            break;
    }
}

void PerformancePanel::Click(Control c, int index) {
    // The edit handlers, then the song transport, get the click first; the first one to claim the
    // control ends it.
    if (editClick(c, index, false)) return;
    if (songTransportClick(c, false)) return;
    switch (c) {
        case ediSel:
        case LEDBar:
            // For these controls the index is the module, so a click makes that module the edited
            // one.
            setEditSel(index);
            break;
        case edi109:
            setEditSel(2);
            break;
        // The area around the button starts and stops as the button does, in either mode.
        case startStopButton:
        case PlayHit:
            startStopButton_Click();
            break;
        default:
            break;
    }
}

// On the section areas, the LED bars and the start/stop button the second click of a double
// click acts as a click does.
void PerformancePanel::DblClick(Control c, int index) {
    // The edit and transport handlers are told this is a double click, so they can treat it apart
    // from a click.
    if (editClick(c, index, true)) return;
    if (songTransportClick(c, true)) return;
    if (c == ediSel || c == edi109 || c == LEDBar || c == startStopButton || c == PlayHit) {
        Click(c, index);
    }
}

void PerformancePanel::Form_MouseDown(const PanelMouse&) {
    // A press on the panel's background only lets pending events run.
    pump_.yield();
}

}  // namespace kelmora
