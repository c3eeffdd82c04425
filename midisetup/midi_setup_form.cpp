/*
 * Builds the MIDI Setup dialog: three device lists and a playback delay box, with OK and Cancel.
 * Each showing asks activateMidiSetup what to show and keeps the answer in shown_. A user's pick
 * in a list marks that list as chosen in shown_. OK copies shown_, puts in the devices and delay
 * text the widgets now show, and passes the copy to midiSetupOk. Cancel only rejects, so nothing
 * is stored.
 */
#include "midi_setup_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_widgets.h"
#include "midi_setup.h"

using kelmora::MidiSetupList;

namespace {

QComboBox* deviceList(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setMinimumWidth(260);
    return list;
}

}  // namespace

MIDISetupForm::MIDISetupForm(kelmora::Core& core, QWidget* parent)
    : CentredDialog(parent), core_(core) {
    setObjectName(QStringLiteral("MIDISetupForm"));
    setWindowTitle(QStringLiteral("MIDI Setup"));

    auto* inFrame = new QGroupBox(QStringLiteral("MIDI In Device"), this);
    QComboBox* comboMidiIn = deviceList(inFrame, "ComboMidiIn");
    (new QVBoxLayout(inFrame))->addWidget(comboMidiIn);

    auto* outFrame = new QGroupBox(QStringLiteral("MIDI Out Device"), this);
    QComboBox* comboMidiOut = deviceList(outFrame, "ComboMidiOut");
    QComboBox* comboSyncOut = deviceList(outFrame, "ComboSyncOut");
    syncOffsetCheck_ = numberBox(outFrame, QStringLiteral("syncOffsetCheck"));
    auto* outLayout = new QGridLayout(outFrame);
    outLayout->addWidget(new QLabel(QStringLiteral("Sequencer Out (with Sync)"), outFrame), 0, 0, 1,
                         2);
    outLayout->addWidget(comboMidiOut, 1, 0, 1, 2);
    outLayout->addWidget(new QLabel(QStringLiteral("Sync Only"), outFrame), 2, 0, 1, 2);
    outLayout->addWidget(comboSyncOut, 3, 0, 1, 2);
    outLayout->addWidget(new QLabel(QStringLiteral("Playback Delay(+/-4ticks)"), outFrame), 4, 0);
    outLayout->addWidget(syncOffsetCheck_, 4, 1, Qt::AlignLeft);

    auto* cmdCancel = dialogButton(this, "Cancel", "cmdCancel");
    auto* cmdOK = dialogButton(this, "OK", "cmdOK");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inFrame);
    layout->addWidget(outFrame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // list() indexes this array by the MidiSetupList value, so this order must follow that enum:
    // input, sequencer out, sync out.
    lists_ = {comboMidiIn, comboMidiOut, comboSyncOut};
    // activated is emitted only for a user's pick, never for setCurrentIndex. The selectDevice
    // calls in Form_Activate therefore never mark a list as chosen.
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        // Also when the user picks the entry already shown.
        connect(lists_[i], &QComboBox::activated, this, [this, i] { shown_.chosen.at(i) = true; });
    }
    // Tab starts at OK, then Cancel, then the three lists and the delay box.
    chainTabOrder({cmdOK, cmdCancel, comboMidiIn, comboMidiOut, comboSyncOut, syncOffsetCheck_});
    connect(cmdOK, &QPushButton::clicked, this, &MIDISetupForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// at() throws std::out_of_range for a value outside the three lists.
QComboBox* MIDISetupForm::list(MidiSetupList which) const {
    return lists_.at(static_cast<std::size_t>(which));
}

int MIDISetupForm::selectedDevice(MidiSetupList which) const {
    // An empty list has currentIndex -1. deviceOfListEntry turns the entry into a device number,
    // the counterpart of listEntryOfDevice in selectDevice.
    return kelmora::deviceOfListEntry(list(which)->currentIndex());
}

void MIDISetupForm::selectDevice(MidiSetupList which, int device) {
    list(which)->setCurrentIndex(kelmora::listEntryOfDevice(device));
}

void MIDISetupForm::showEvent(QShowEvent* event) {
    // The base class runs first; then every showing reloads from the stored values, whoever opened
    // the dialog.
    CentredDialog::showEvent(event);
    Form_Activate();
}

void MIDISetupForm::Form_Activate() {
    // shown_ is replaced as a whole, and activateMidiSetup never sees the old shown_. Chosen flags
    // from an earlier showing cannot carry over.
    shown_ = kelmora::activateMidiSetup(core_);
    setBoxText(*syncOffsetCheck_, shown_.syncOffsetText);
    selectDevice(MidiSetupList::ComboMidiOut, shown_.outDevice);
    selectDevice(MidiSetupList::ComboSyncOut, shown_.syncDevice);
    selectDevice(MidiSetupList::ComboMidiIn, shown_.inDevice);
}

void MIDISetupForm::cmdOK_Click() {
    // The copy keeps shown_'s chosen flags and name lists. Only the devices and delay text are
    // taken from the widgets.
    kelmora::MidiSetupChoice choice = shown_;
    choice.inDevice = selectedDevice(MidiSetupList::ComboMidiIn);
    choice.outDevice = selectedDevice(MidiSetupList::ComboMidiOut);
    choice.syncDevice = selectedDevice(MidiSetupList::ComboSyncOut);
    choice.syncOffsetText = boxText(*syncOffsetCheck_);
    // The callback captures choice by reference; this is valid only because midiSetupOk calls it
    // before returning. It writes back the delay text, which midiSetupOk may have limited to
    // -4..4, so the box shows the stored value before the dialog hides.
    kelmora::midiSetupOk(core_, choice, [this, &choice] {
        setBoxText(*syncOffsetCheck_, choice.syncOffsetText);
        accept();
    });
}
