/*
 * Implements the core's MIDI setup hooks for the GUI and opens the MIDI-related dialogs from the
 * menus. The list hooks reach the MIDI Setup form, which is made on first use by either a hook or
 * the menu and lives as long as this object. The note hook and the Tools command go to one
 * PhraseMemorizer. setCore must run before any hook or command, because it makes the memorizer and
 * the form is built on *core_. The input, output and caption dialogs are made on the stack for
 * each command.
 */
#include "midi_setup_windows.h"

#include <QAction>
#include <QComboBox>
#include <QWidget>

#include "caption_editor.h"
#include "midi_input_dialog.h"
#include "midi_output_dialog.h"
#include "midi_setup.h"
#include "midi_setup_form.h"
#include "phrase_memorizer_window.h"

MidiSetupWindows::MidiSetupWindows(QWidget& mainWindow) : mainWindow_(mainWindow) {}

MidiSetupWindows::~MidiSetupWindows() = default;

void MidiSetupWindows::setCore(kelmora::Core& core) {
    core_ = &core;
    // memorizer_ exists only from here on, so setMidiMessage and showPhraseMemorizer need setCore
    // first.
    memorizer_ = std::make_unique<kelmora::PhraseMemorizer>(core);
}

void MidiSetupWindows::connectMenus() {
    // Finds a QAction among the main window's children by object name and silently skips a name it
    // cannot find. The names must match the actions' object names exactly as spelled below.
    const auto on = [this](const char* name, void (MidiSetupWindows::*command)()) {
        auto* item = mainWindow_.findChild<QAction*>(QString::fromUtf8(name));
        if (item != nullptr)
            QObject::connect(item, &QAction::triggered, &mainWindow_,
                             [this, command] { (this->*command)(); });
    };
    on("mnuOptionsMidiSetup", &MidiSetupWindows::mnuOptionsMidiSetup_Click);
    on("mnuOptionsMidiInput", &MidiSetupWindows::mnuOptionsMidiInput_Click);
    on("mnuOptionsMidiControl", &MidiSetupWindows::mnuOptionsMidiControl_Click);
    on("mnuOtpionsCustomize", &MidiSetupWindows::mnuOtpionsCustomize_Click);
    on("mnuToolsLearn", &MidiSetupWindows::mnuToolsLearn_Click);
}

MIDISetupForm& MidiSetupWindows::midiSetupForm() {
    // Parented to the main window but owned by form_. This object goes before the main window, so
    // the form is deleted here and not by its parent.
    if (!form_) form_ = std::make_unique<MIDISetupForm>(*core_, &mainWindow_);
    return *form_;
}

void MidiSetupWindows::clearList(kelmora::MidiSetupList list) {
    // These hooks create the form if it does not exist yet. That is how start-up can fill the
    // lists of a dialog that has never shown.
    midiSetupForm().list(list)->clear();
}

void MidiSetupWindows::addListEntry(kelmora::MidiSetupList list, const std::string& name) {
    midiSetupForm().list(list)->addItem(QString::fromStdString(name));
}

void MidiSetupWindows::selectListEntry(kelmora::MidiSetupList list, int index) {
    midiSetupForm().list(list)->setCurrentIndex(index);
}

void MidiSetupWindows::setMidiMessage(int note, int channel) {
    // The memorizer always takes the note; the window redraws only while it exists, because
    // memorizerWindow_ turns null once the window is destroyed.
    memorizer_->setMidiMessage(note, channel);
    if (memorizerWindow_) memorizerWindow_->redraw();
}

void MidiSetupWindows::showPhraseMemorizer() {
    // Only one memorizer window at a time. A second request while one is open does nothing.
    if (memorizerWindow_) return;
    // Learn mode starts before the window is built, because the window's constructor already calls
    // Form_Load.
    memorizer_->enterLearnMode();
    PhraseMemorizerWindow window(*memorizer_, &mainWindow_);
    memorizerWindow_ = &window;
    // exec blocks until the window closes. At that point the stack window is destroyed and the
    // QPointer clears.
    window.exec();
}

void MidiSetupWindows::mnuOptionsMidiSetup_Click() {
    // The dialog opens modally only when the check allows; otherwise that call has already warned
    // the user.
    if (kelmora::mnuOptionsMidiSetup_Click(*core_)) midiSetupForm().exec();
}

void MidiSetupWindows::mnuOptionsMidiInput_Click() {
    core_->panel.clearStepInc();
    MidiInputDialog dialog(*core_, &mainWindow_);
    dialog.exec();
}

void MidiSetupWindows::mnuOptionsMidiControl_Click() {
    core_->panel.clearStepInc();
    MidiOutputDialog dialog(*core_, &mainWindow_);
    dialog.exec();
}

void MidiSetupWindows::mnuOtpionsCustomize_Click() {
    CaptionEditor dialog(*core_, &mainWindow_);
    dialog.exec();
}

void MidiSetupWindows::mnuToolsLearn_Click() {
    showPhraseMemorizer();
}
