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
    // Shows 103 module m's edit step, its step button and readouts.
    virtual void refresh103Patt(int m) = 0;
    // Sends knob k's value to the engine: at once in pattern mode, for the next step in song mode.
    virtual void midiKnobUpdate(int k) = 0;
    // Ends playback, waiting for a tick in progress; nothing when not playing.
    virtual void StopPlay() = 0;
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
    // The number module m's loop readout shows.
    virtual int loopPtShown(int m) const = 0;
    // The song step readout under the bar readout.
    virtual void setMicroDisplay(const std::string& text) = 0;
    // Enters (true) or leaves (false) song mode, whatever the mode was before.
    virtual void SongSwitch(bool on) = 0;
    // Redraws the whole panel.
    virtual void refreshAll() = 0;
    // Song recording has just ended: REC goes dark and the knobs take no more drags.
    virtual void songRecordingEnded() = 0;
    // Toggles playback as the panel's start/stop button does.
    virtual void playButton() = 0;
    // Ends the single-step mode of a held Ctrl (bStepInc := false).
    virtual void clearStepInc() = 0;
    // The pattern randomizers on module m's current pattern (randoctave: m = 0 or 1 only).
    virtual void randPitch(int m) = 0;
    virtual void RandNote(int m) = 0;
    virtual void randAccent(int m) = 0;
    virtual void randoctave(int m) = 0;

    // The panel's own selection and edit operations, as its buttons and keys reach them.
    // Chooses bank b (0..3) / pattern p (0..7) for module m: queued while playing, current and
    // next while stopped, written into the song only while song recording is armed.
    virtual void bankClick(int m, int b) = 0;
    virtual void selPatt(int m, int p) = 0;
    // 103 module m: makes step s (0..15) the edit step.
    virtual void step103Click(int m, int s) = 0;
    // 103 module m: note key 0..12 for the edit step.
    virtual void set103Note(int m, int key) = 0;
    // 103 module m: toggles the accent, octave down or octave up of the edit step.
    virtual void accentClick(int m) = 0;
    virtual void downClick(int m) = 0;
    virtual void upClick(int m) = 0;
    // 109: toggles the selected voice's hit at step s (0..15) of the current pattern.
    virtual void step109click(int s) = 0;
    // 109: selects voice lane v (0..7, 7 = the accent lane) for editing.
    virtual void sel109Drum(int v) = 0;
    // 109: shows every voice button as not selected, after a load that may have changed the
    // selected voice; the next refresh109Patt lights the voice then selected.
    virtual void darkenVoiceButtons() = 0;
    // Module m's current pattern: loop point + delta (held within 0..15), rotation by one step
    // (direction +1 = later, -1 = earlier), transposition by delta semitones.
    virtual void editLoop(int m, int delta) = 0;
    virtual void editMovePatt(int m, int direction) = 0;
    virtual void transposePatt(int m, int delta) = 0;
};

class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // Shows or hides the status bar and sets the check mark of Options > Status Bar.
    virtual void showStatusBar(bool on) = 0;
    // Enables or disables Edit > Paste.
    virtual void setPasteEnabled(bool enabled) = 0;
    // Enables or disables Edit > Paste Knobs.
    virtual void setPasteKnobsEnabled(bool enabled) = 0;
    // The window's title text.
    virtual void setCaption(const std::string& caption) = 0;
    // A message box with the exclamation icon, an OK button and the program's title; returns
    // when it is closed.
    virtual void showMessageBox(const std::string& text) = 0;
    // The menus of song mode (true) or pattern mode, and the status text kept for that mode.
    virtual void setModeMenus(bool songMode) = 0;
    // Edit > Patch -1 and Patch +1: the program of the edited bass line's current pattern.
    virtual void mnuPatchDec_Click() = 0;
    virtual void mnuPatchInc_Click() = 0;
};

// The device lists of the MIDI Setup window: entry 0 of a list is "(none)", entry d + 1 is
// device d of its control.
enum class MidiSetupList { ComboMidiIn, ComboMidiOut, ComboSyncOut };

inline constexpr const char* kNoDeviceEntry = "(none)";

// The list entry that shows `device` (-1 = none).
constexpr int listEntryOfDevice(int device) {
    return device < 0 ? 0 : device + 1;
}
// The device a list entry names: -1 for "(none)" and for no entry selected.
constexpr int deviceOfListEntry(int entry) {
    return entry < 1 ? -1 : entry - 1;
}

class MidiSetupHooks {
public:
    virtual ~MidiSetupHooks() = default;
    virtual void clearList(MidiSetupList list) = 0;
    virtual void addListEntry(MidiSetupList list, const std::string& name) = 0;
    // Selects entry `index` of the list.
    virtual void selectListEntry(MidiSetupList list, int index) = 0;
    // The phrase memorizer (created if need be) takes a note-on on the phrase channel as its
    // current note and shows that note's slot; other channels change nothing.
    virtual void setMidiMessage(int note, int channel) = 0;
    // Stops playback, enters learn mode and shows the phrase memorizer modally; returns when it
    // has closed (learn mode then ended).
    virtual void showPhraseMemorizer() = 0;
};

}  // namespace kelmora
