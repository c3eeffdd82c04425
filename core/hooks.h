#pragma once

#include <string>

// The panel's and the main window's operations that the core calls. The Qt side implements
// them; tests record them.

namespace kelmora {

class PanelHooks {
public:
    virtual ~PanelHooks() = default;
    // Clamps the tempo, shows it, derives the draw budget, marks the document changed and,
    // while playing, flags the change for the next tick.
    virtual void refreshTempo() = 0;
    // Makes module n the edited one and shows it; nothing when n is already edited.
    virtual void setEditSel(int n) = 0;
    // The caption under knob k.
    virtual void setUserTitle(int k, const std::string& caption) = 0;
    // Shows module m's current bank and pattern (and a 103's edit step).
    virtual void refreshCurrBankPatt(int m) = 0;
    // Shows the bank and pattern queued for module m.
    virtual void setNextBankPatt(int m, int bank, int patt) = 0;
    // Shows the 109's current pattern for drum voice v.
    virtual void refresh109Patt(int v) = 0;
    // Redraws knob k from its value and sends the value.
    virtual void refreshKnob(int k) = 0;
    // Redraws knob k from its value without sending it.
    virtual void refreshKnobGfx(int k) = 0;
    // Shows the 1-based number of the 0-based bar in the bar readout (timeDisplay).
    virtual void DisplaySongTime(int bar) = 0;
    // Shows frame `frame` of module m's step-lamp strip (LEDBar): the module's step, plus 16
    // for the module being edited.
    virtual void setLEDBarFrame(int m, int frame) = 0;
    // Shows module m's pattern length in its loop readout (LoopPt).
    virtual void setLoopPt(int m, int length) = 0;
    // The song step readout under the bar readout.
    virtual void setMicroDisplay(const std::string& text) = 0;
    // Enters (true) or leaves (false) song mode, whatever the mode was before.
    virtual void SongSwitch(bool on) = 0;
    // Redraws the whole panel.
    virtual void refreshAll() = 0;
};

class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // Shows or hides the status bar and sets the check mark of Options > Status Bar.
    virtual void showStatusBar(bool on) = 0;
    // Enables or disables Edit > Paste.
    virtual void setPasteEnabled(bool enabled) = 0;
    // The window's title text.
    virtual void setCaption(const std::string& caption) = 0;
    // A message box with the exclamation icon, an OK button and the program's title; returns
    // when it is closed.
    virtual void showMessageBox(const std::string& text) = 0;
};

}  // namespace kelmora
