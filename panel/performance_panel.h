#pragma once

#include <string>

#include "core/engine.h"
#include "core/event_pump.h"
#include "core/hooks.h"
#include "core/session.h"
#include "panel_events.h"
#include "panel_view.h"

// The performance panel's behaviour: what the core and the panel's own controls ask of it,
// shown through a PanelView. Every picture that changes with the state is one frame of an
// image strip; a refresh moves a strip or rewrites a readout only when it does not already
// show the wanted frame or number.

namespace kelmora {

// The knob strip's frame for a value 0..127 (0..53).
int knobFrame(int value);
// The tempo knob's frame for 40..240 BPM (0..53).
int tempoFrame(int tempo);

// The number at the start of a readout's text, as the readouts are compared: leading blanks
// skipped, 0 when the text does not begin with a number ("NONE").
int numberShown(const std::string& text);

// Implements the display operations of PanelHooks; the others (the transport, the mode switch,
// the edits) are left to a subclass.
class PerformancePanel : public PanelHooks, public PanelEvents {
public:
    PerformancePanel(PanelView& view, Session& session, Engine& engine, EventPump& pump);

    // At start-up, once the pictures are in: the drum knobs at their default level, then every
    // name plate and LED bar drawn once, leaving the 109 as the edited module.
    void loadKnobs();

    void refreshTempo() override;
    void setEditSel(int n) override;
    void setUserTitle(int k, const std::string& caption) override;
    void refreshCurrBankPatt(int m) override;
    void setNextBankPatt(int m, int bank, int patt) override;
    void refresh109Patt(int v) override;
    void refresh103Patt(int m) override;
    void sel109Drum(int lane) override;
    void midiKnobUpdate(int k) override;
    void refreshKnob(int k) override;
    void refreshKnobGfx(int k) override;
    void DisplaySongTime(int bar) override;
    void setLEDBarFrame(int m, int frame) override;
    void setLoopPt(int m, int length) override;
    int loopPtShown(int m) const override;
    void setMicroDisplay(const std::string& text) override;
    void refreshAll() override;

    void MouseDown(Control c, int index, const PanelMouse& mouse) override;
    void MouseMove(Control c, int index, const PanelMouse& mouse) override;
    void MouseUp(Control c, int index, const PanelMouse& mouse) override;
    void Click(Control c, int index) override;
    void DblClick(Control c, int index) override;
    // Lets pending events run once.
    void Form_MouseDown(const PanelMouse& mouse) override;

private:
    void showFrame(Control c, int index, int frame);
    void showNumber(Control c, int index, int value);

    PanelView& view_;
    Session& session_;
    Engine& engine_;
    EventPump& pump_;
};

}  // namespace kelmora
