#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/core.h"
#include "core/engine.h"
#include "core/event_pump.h"
#include "core/hooks.h"
#include "core/midi_config.h"
#include "core/session.h"
#include "key_slider.h"
#include "panel_events.h"
#include "panel_view.h"

// The performance panel's behaviour: what the core and the panel's own controls ask of it,
// shown through a PanelView. Every picture that changes with the state is one frame of an
// image strip; a refresh moves a strip or rewrites a readout only when it does not already
// show the wanted frame or number.

namespace kelmora {

// The index of a module's pattern from the bank and pattern its record holds, kept inside the
// module whatever the bytes hold.
int currentIndex(uint8_t bank, uint8_t patt);

// A flag's button frame: 1 when set.
int flagFrame(int16_t flag);
// The keyboard's row with no key lit; rows 0..12 light key 0..12.
constexpr int kRestRow = 13;

// The knob strip's frame for a value 0..127 (0..53).
int knobFrame(int value);
// The tempo knob's frame for 40..240 BPM (0..53).
int tempoFrame(int tempo);

// The number at the start of a readout's text, as the readouts are compared: leading blanks
// skipped, 0 when the text does not begin with a number ("NONE").
int numberShown(const std::string& text);

// Key `keyCode`'s entry of the key map, when the key is one of "0".."Z" and its entry names a
// module 0..2 and a pattern 0..7.
std::optional<KeyMapEntry> mappedKey(const MidiConfig& config, int16_t keyCode);

class PerformancePanel : public PanelHooks, public PanelEvents {
public:
    PerformancePanel(PanelView& view, Session& session, Engine& engine, EventPump& pump);
    ~PerformancePanel() override;
    PerformancePanel(const PerformancePanel&) = delete;
    PerformancePanel& operator=(const PerformancePanel&) = delete;

    // The core refers to the panel, so it is made after it and linked here, before the transport
    // runs. `delayWatch` times the press animation of the transport buttons.
    void setCore(Core& core, CStopWatch& delayWatch);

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
    void darkenVoiceButtons() override;
    void midiKnobUpdate(int k) override;
    void refreshKnob(int k) override;
    void refreshKnobGfx(int k) override;
    void DisplaySongTime(int bar) override;
    void setLEDBarFrame(int m, int frame) override;
    void setLoopPt(int m, int length) override;
    int loopPtShown(int m) const override;
    void setMicroDisplay(const std::string& text) override;
    void refreshAll() override;
    void songRecordingEnded() override;

    // Starts playback, or stops it and makes the queued patterns current. A call made while a
    // start or stop still lets events run does nothing.
    void playButton() override;
    // Stops playback without touching the patterns; nothing when stopped. Asked for during a
    // tick, it stops right after that tick.
    void StopPlay() override;
    // The start/stop button and the Space key: toggles playback; in song mode it stops through
    // StopPlay, ending song recording.
    void startStopButton_Click();
    // The stop button pressed from code, with its press animation.
    void stopButton_Hit();
    // The 200 ms press animation, letting events run meanwhile; at once when a delay is already
    // running below it or the program is shutting down.
    void delay();
    // The program is ending: the transport's waits end and nothing starts playback any more.
    void shutDown();

    // Bank and pattern choice: queued while playing, current and next while stopped, into the
    // song only while song recording is armed. A module, bank or pattern outside its range
    // changes nothing.
    void bankClick(int m, int b) override;
    void selPatt(int m, int p) override;
    // Shows the next bank and pattern that module m's record holds.
    void refreshNextBankPatt(int m);

    // Edits of a bass line's edit step, written to the record and mirrored to the engine.
    void step103Click(int m, int s) override;
    void set103Note(int m, int key) override;
    void accentClick(int m) override;
    void downClick(int m) override;
    void upClick(int m) override;
    // Toggles the selected voice's hit at step s of the 109's current pattern.
    void step109click(int s) override;

    // Edits of module m's current pattern as a whole; none marks the document changed, their
    // callers do.
    void editLoop(int m, int delta) override;
    void editMovePatt(int m, int direction) override;
    void transposePatt(int m, int delta) override;
    void randPitch(int m) override;
    void RandNote(int m) override;
    void randAccent(int m) override;
    void randoctave(int m) override;

    // The one drag of the pattern digits and the loop and patch readouts.
    kelmoraKeySlider keyer;
    // The mode switch: leaves song mode when it is on, else enters it.
    void Check1_Click();
    void SongSwitch(bool on) override;
    // Times the guard and the repetition of the song transport's held buttons; set before the
    // song transport is used.
    void setNavWatch(CStopWatch& navWatch);

    void MouseDown(Control c, int index, const PanelMouse& mouse) override;
    void MouseMove(Control c, int index, const PanelMouse& mouse) override;
    void MouseUp(Control c, int index, const PanelMouse& mouse) override;
    void Click(Control c, int index) override;
    void DblClick(Control c, int index) override;
    // Lets pending events run once.
    void Form_MouseDown(const PanelMouse& mouse) override;
    void Form_KeyDown(int16_t keyCode, int16_t shift) override;
    // Ends what a held key began: Shift's bar jump, Ctrl's single steps, a bar key's pause.
    void Form_KeyUp(int16_t keyCode, int16_t shift) override;
    void PressLost() override;
    void clearStepInc() override;

    // Ctrl is held: the bar keys move by single steps.
    bool bStepInc = false;

private:
    // The editing controls' handlers; each returns whether c is one of its controls.
    bool editClick(Control c, int index, bool doubleClick);
    bool dragMouseDown(Control c, int index, const PanelMouse& mouse);
    bool dragMouseMove(Control c, int index, const PanelMouse& mouse);
    bool dragMouseUp(Control c, int index, const PanelMouse& mouse);
    // A bank or pattern choice: `isBank` tells which one `value` is.
    void chooseBankPatt(int m, bool isBank, int value);
    // The octave-up (isUp) or octave-down button of bass line m.
    void octaveClick(int m, bool isUp);
    // A pattern digit dragged to the mouse's height chooses the pattern there.
    void digitDragTo(int i, const PanelMouse& mouse);
    // The 109's lamp s shows the selected voice's stored hit at step s.
    void showStoredHit(int s);
    // An engine call that sets one flag of a bass-line step.
    using StepCall = void (Engine::*)(int32_t, int32_t, int32_t, int32_t, int32_t);
    // Module m's current pattern: each step's `flag` (on the 109 the hit of `lane`) set or
    // cleared at random, one number per step.
    void randomHalves(int m, int lane, int16_t Step103::*flag, StepCall send);
    // The press height of a readout drag, in twips.
    int32_t readoutY(const PanelMouse& mouse) const;

    // The control whose accepted mouse-down started the drag under way.
    struct DragStart {
        Control control;
        int index;
    };

    void startDrag(Control c, int index, const PanelMouse& mouse, int16_t value);
    // A move with the left button alone on the control whose drag is under way.
    bool dragging(Control c, int index, const PanelMouse& mouse) const;
    void knobSprite_MouseDown(int k, const PanelMouse& mouse);
    void knobSprite_MouseMove(int k, const PanelMouse& mouse);
    void knobTempo_MouseDown(const PanelMouse& mouse);
    void knobTempo_MouseMove(const PanelMouse& mouse);

    void enterSongMode();
    void leaveSongMode();
    // The mode switch and the song transport buttons in the looks of the mode.
    void showModePictures();

    // The keyboard's three stages, and what its keys share.
    void plainKey(int16_t keyCode);
    void shiftedKey(int16_t keyCode);
    void anyModifierKey(int16_t keyCode, int16_t shift);
    void editModuleKey(int16_t keyCode);
    void nudgeTempo(int delta, bool clampToRange);
    void pageKeyDown(bool forward);
    // The releases of the keys held will not come.
    void keysLost();

    // The song transport. `forward` picks FwdStep over RwdStep, nextButton over prevButton.
    void stepClick(bool forward);
    void stepMouseDown(bool forward);
    void barClick(bool forward);
    void barMouseDown(bool forward);
    // After the press's own move: the guard, then the move every period while held.
    void repeatWhileHeld(Control button, bool forward, void (PerformancePanel::*move)(bool));
    void stepMove(bool forward);
    void barMove(bool forward);
    void stopForStep();
    // Lets events run until navWatch reads `ms`; with `whileHeld`, ends early at the release.
    void navWait(int32_t ms, bool whileHeld);
    // The release of a held transport button, seen or lost.
    void endNavPress();
    // A bar move by a held button or key pauses the clock while playing (bPlaying stays set);
    // its release, seen or lost, starts it again at the tempo in force, whatever the mode and
    // modifiers are by then.
    void pauseClockForBarMove();
    void restartPausedClock();
    void ResetButton_MouseDown();
    void playSongButton_Click();
    void playSongButton_DblClick();
    void recButton_Click();
    void showRecLook();
    void showPlaySongLook();
    // REC and PLAY show whether song recording is armed and the song is playing.
    void showSongStateLooks();
    // A click or double click on the mode switch or a song transport button; false for the
    // other controls.
    bool songTransportClick(Control c, bool doubleClick);
    void showFrame(Control c, int index, int frame);
    void showNumber(Control c, int index, int value);

    void startPlayback();
    void stopPlayback();
    void stopButton_MouseDown();
    void stopButton_MouseUp();
    // Note-offs for the last note of each bass line.
    void silenceBassLines();
    // Module m's LED bar shows `step`, in the edited module's half for the edited module.
    void showStep(int m, int step);
    // Where a start or stop puts the modules: in pattern mode at step 0; in song mode the
    // position goes back to its bar's first step and each module to its step there. The LED
    // bars follow.
    void placeModules();
    // The frame of a song transport button, pressed or not.
    int songButtonFrame(bool pressed) const;

    PanelView& view_;
    Session& session_;
    Engine& engine_;
    EventPump& pump_;
    Core* core_ = nullptr;
    CStopWatch* delayWatch_ = nullptr;
    bool transportBusy_ = false;  // a start or stop is running
    bool delaying_ = false;
    bool shuttingDown_ = false;
    std::optional<DragStart> drag_;
    CStopWatch* navWatch_ = nullptr;
    bool bNavHeld_ = false;        // a repeating transport button is held down
    bool bNavClickArmed_ = true;   // the next click routine of those buttons moves
    bool navClockPaused_ = false;  // a held bar button has paused the engine clock
};

}  // namespace kelmora
