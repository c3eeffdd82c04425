/*
 * Fakes for the panel, main-window and MIDI Setup hooks. Each call appends one entry to a CallLog
 * shared with the other fakes, under the method's name, with integer arguments in order and any
 * string as its text, so a test can check the order of calls across all three fakes. Some of the
 * fakes also keep state a test can read back: knob captions, loop readouts, status-bar, paste and
 * caption states, and each MIDI Setup list. Each method logs before it stores, so a CallLog onAdd
 * callback still sees the state from before the call. Every fake holds only a reference to the
 * log, so the log must outlive it.
 */
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "call_log.h"
#include "core/hooks.h"
#include "core/perf_record.h"

namespace kelmora::test {

// Records the panel calls; keeps the captions it was given.
class FakePanel : public PanelHooks {
public:
    explicit FakePanel(CallLog& log) : log_(log) {}
    void refreshTempo() override { log_.add("refreshTempo"); }
    void setEditSel(int n) override { log_.add("setEditSel", {n}); }
    void setUserTitle(int k, const std::string& caption) override {
        log_.add("setUserTitle", {k}, caption);
        // at() throws std::out_of_range for a knob outside 0..kKnobs-1, and the log entry has
        // already been added by then.
        userTitle.at(static_cast<std::size_t>(k)) = caption;
    }
    void refreshCurrBankPatt(int m) override { log_.add("refreshCurrBankPatt", {m}); }
    void setNextBankPatt(int m, int bank, int patt) override {
        log_.add("setNextBankPatt", {m, bank, patt});
    }
    void refresh109Patt(int v) override { log_.add("refresh109Patt", {v}); }
    void refresh103Patt(int m) override { log_.add("refresh103Patt", {m}); }
    void midiKnobUpdate(int k) override { log_.add("midiKnobUpdate", {k}); }
    void StopPlay() override { log_.add("StopPlay"); }
    void refreshKnob(int k) override { log_.add("refreshKnob", {k}); }
    void refreshKnobGfx(int k) override { log_.add("refreshKnobGfx", {k}); }
    void DisplaySongTime(int bar) override { log_.add("DisplaySongTime", {bar}); }
    void setLEDBarFrame(int m, int frame) override { log_.add("setLEDBarFrame", {m, frame}); }
    void setLoopPt(int m, int length) override {
        log_.add("setLoopPt", {m, length});
        // Stored so that loopPtShown reads back the latest value; a readout that was never set
        // shows 0.
        loopPt.at(static_cast<std::size_t>(m)) = length;
    }
    // Lets the code under test read what it last displayed, through this fake's own array.
    int loopPtShown(int m) const override { return loopPt.at(static_cast<std::size_t>(m)); }
    void setMicroDisplay(const std::string& text) override {
        log_.add("setMicroDisplay", {}, text);
    }
    void SongSwitch(bool on) override {
        // The bool is logged as 1 or 0 because Call arguments are integers.
        log_.add("SongSwitch", {on ? 1 : 0});
        // The callback runs after the entry is logged, so any calls it makes follow SongSwitch in
        // the log.
        if (onSongSwitch) onSongSwitch(on);
    }
    void refreshAll() override { log_.add("refreshAll"); }
    void songRecordingEnded() override { log_.add("songRecordingEnded"); }
    void playButton() override { log_.add("playButton"); }
    void clearStepInc() override { log_.add("clearStepInc"); }
    void randPitch(int m) override { log_.add("randPitch", {m}); }
    void RandNote(int m) override { log_.add("RandNote", {m}); }
    void randAccent(int m) override { log_.add("randAccent", {m}); }
    void randoctave(int m) override { log_.add("randoctave", {m}); }
    void bankClick(int m, int b) override { log_.add("bankClick", {m, b}); }
    void selPatt(int m, int p) override { log_.add("selPatt", {m, p}); }
    void step103Click(int m, int s) override { log_.add("step103Click", {m, s}); }
    void set103Note(int m, int key) override { log_.add("set103Note", {m, key}); }
    void accentClick(int m) override { log_.add("accentClick", {m}); }
    void downClick(int m) override { log_.add("downClick", {m}); }
    void upClick(int m) override { log_.add("upClick", {m}); }
    void step109click(int s) override { log_.add("step109click", {s}); }
    void sel109Drum(int v) override { log_.add("sel109Drum", {v}); }
    void darkenVoiceButtons() override { log_.add("darkenVoiceButtons"); }
    void editLoop(int m, int delta) override { log_.add("editLoop", {m, delta}); }
    void editMovePatt(int m, int direction) override { log_.add("editMovePatt", {m, direction}); }
    void transposePatt(int m, int delta) override { log_.add("transposePatt", {m, delta}); }

    // Caption per knob as last given to setUserTitle; empty until then.
    std::array<std::string, kKnobs> userTitle{};
    std::array<int, kModules> loopPt{};      // what each loop readout shows
    std::function<void(bool)> onSongSwitch;  // what the mode switch does, where a test needs it

private:
    // Not owned; shared with the other fakes of the test.
    CallLog& log_;
};

// Records the main-window calls; keeps the states they set.
class FakeMainWindow : public MainWindowHooks {
public:
    explicit FakeMainWindow(CallLog& log) : log_(log) {}
    void showStatusBar(bool on) override {
        log_.add("showStatusBar", {on ? 1 : 0});
        statusBarShown = on;
    }
    void setPasteEnabled(bool enabled) override {
        log_.add("setPasteEnabled", {enabled ? 1 : 0});
        pasteEnabled = enabled;
    }
    void setPasteKnobsEnabled(bool enabled) override {
        // Only logged; unlike setPasteEnabled, no state is kept.
        log_.add("setPasteKnobsEnabled", {enabled ? 1 : 0});
    }
    void setCaption(const std::string& text) override {
        log_.add("setCaption", {}, text);
        caption = text;
    }
    // Only logged; the message is the call's text.
    void showMessageBox(const std::string& text) override { log_.add("showMessageBox", {}, text); }
    void setModeMenus(bool songMode) override { log_.add("setModeMenus", {songMode ? 1 : 0}); }
    void mnuPatchDec_Click() override { log_.add("mnuPatchDec_Click"); }
    void mnuPatchInc_Click() override { log_.add("mnuPatchInc_Click"); }

    bool statusBarShown = false;
    // Starts true, while statusBarShown starts false.
    bool pasteEnabled = true;
    std::string caption;

private:
    CallLog& log_;
};

// Records the MIDI Setup window's list calls; keeps each list's entries and selection.
class FakeMidiSetup : public MidiSetupHooks {
public:
    // Entries in the order they were added; selected stays -1 until selectListEntry sets it.
    struct List {
        std::vector<std::string> entries;
        int selected = -1;
    };

    explicit FakeMidiSetup(CallLog& log) : log_(log) {}
    void clearList(MidiSetupList list) override {
        log_.add("clearList", {static_cast<int32_t>(list)});
        // Replacing the list with a default List also resets its selection to -1.
        lists[index(list)] = {};
    }
    void addListEntry(MidiSetupList list, const std::string& name) override {
        log_.add("addListEntry", {static_cast<int32_t>(list)}, name);
        lists[index(list)].entries.push_back(name);
    }
    void selectListEntry(MidiSetupList list, int entry) override {
        log_.add("selectListEntry", {static_cast<int32_t>(list), entry});
        // The entry is stored as given, with no check against the list's size.
        lists[index(list)].selected = entry;
    }
    void setMidiMessage(int note, int channel) override {
        // Only logged, as note and then channel.
        log_.add("setMidiMessage", {note, channel});
    }
    void showPhraseMemorizer() override { log_.add("showPhraseMemorizer"); }
    // Read-only access by list kind, so a test can write setup[list].entries.
    const List& operator[](MidiSetupList list) const { return lists[index(list)]; }

    // One List per MidiSetupList value, at the enum's integer value.
    std::array<List, 3> lists{};

private:
    // The enum's underlying value is used directly as the array position.
    static std::size_t index(MidiSetupList list) { return static_cast<std::size_t>(list); }
    CallLog& log_;
};

}  // namespace kelmora::test
