#pragma once

#include <QPointer>
#include <memory>

#include "core/core.h"
#include "core/hooks.h"
#include "phrase_memorizer.h"

class QWidget;
class MIDISetupForm;
class PhraseMemorizerWindow;

// The MIDI setup and mapping windows of the run, over `mainWindow`: the MIDI Setup dialog
// (made hidden when start-up fills its lists), the phrase memorizer, and the Options and Tools
// menu commands that open them and the mapping dialogs. Made after the main window, so gone
// before it; the core is attached once it exists, before anything runs on it.
class MidiSetupWindows : public kelmora::MidiSetupHooks {
public:
    explicit MidiSetupWindows(QWidget& mainWindow);
    ~MidiSetupWindows() override;

    void setCore(kelmora::Core& core);
    // Connects the main window's menu items of these windows by their names.
    void connectMenus();

    void clearList(kelmora::MidiSetupList list) override;
    void addListEntry(kelmora::MidiSetupList list, const std::string& name) override;
    void selectListEntry(kelmora::MidiSetupList list, int index) override;
    void setMidiMessage(int note, int channel) override;
    void showPhraseMemorizer() override;

    MIDISetupForm& midiSetupForm();

    void mnuOptionsMidiSetup_Click();
    void mnuOptionsMidiInput_Click();
    void mnuOptionsMidiControl_Click();
    void mnuOtpionsCustomize_Click();
    void mnuToolsLearn_Click();

private:
    QWidget& mainWindow_;
    kelmora::Core* core_ = nullptr;
    std::unique_ptr<kelmora::PhraseMemorizer> memorizer_;
    std::unique_ptr<MIDISetupForm> form_;
    QPointer<PhraseMemorizerWindow> memorizerWindow_;
};
