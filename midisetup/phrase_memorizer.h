#pragma once

#include <array>
#include <string>

#include "core/core.h"

// The phrase memorizer: while its window is open (learn mode) a note on the phrase channel
// selects that note's slot, and Store fills the slot with the modules' queued banks and patterns.
// The window draws what `shown()` holds after each call.

namespace kelmora {

struct PhraseMemorizerShown {
    std::string noteText = "NONE";                                         // currMidiMessageText
    std::array<std::string, kModules> moduleText{"NONE", "NONE", "NONE"};  // currMapped
    std::array<bool, kModules> checked{};                                  // pattMap
    std::array<bool, kModules> boxEnabled{};
    bool storeEnabled = false;
    bool editEnabled = false;
};

class PhraseMemorizer {
public:
    explicit PhraseMemorizer(Core& core) : core_(core) {}

    // Before the window shows: playback stopped, learn mode on.
    void enterLearnMode();

    // Each opening starts with no note.
    void Form_Load();
    // A note-on the input dispatch passes on in learn mode; other channels than the phrase
    // channel change nothing.
    void setMidiMessage(int note, int channel);
    void ShowCurrMidiMessage();
    // Module box m was set to `checked` by the user.
    void pattMap_Click(int m, bool checked);
    // Keys 1, 2, 3: toggle box m, enabled or not.
    void toggleBox(int m);
    void StoreButton_Click();
    void EditButton_Click();
    // Activation, focus and a click on the background: the window works on a stopped sequencer.
    void stopPlayback();
    // Any closing: the MIDI input opens again, learn mode ends.
    void Form_Unload();

    const PhraseMemorizerShown& shown() const { return shown_; }
    int currNote() const { return currNote_; }

private:
    // The queued bank and pattern of module m.
    std::string queuedText(int m) const;

    Core& core_;
    int currNote_ = -1;
    int currChannel_ = 0;
    PhraseMemorizerShown shown_;
};

// "bank - pattern" as the window shows a module's choice (1-based, each with a leading blank).
std::string bankPattText(int bank, int patt);

}  // namespace kelmora
