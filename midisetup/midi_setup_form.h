#pragma once

#include <array>

#include "core/core.h"
#include "core/hooks.h"
#include "dialog_widgets.h"
#include "midi_setup.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The MIDI Setup dialog: the input, sequencer output and sync output devices by name, and the
// playback delay. One instance for the run; OK and Cancel only hide it.
class MIDISetupForm : public CentredDialog {
    Q_OBJECT

public:
    MIDISetupForm(kelmora::Core& core, QWidget* parent);

    QComboBox* list(kelmora::MidiSetupList which) const;

protected:
    // Each showing opens on the stored values.
    void showEvent(QShowEvent* event) override;

private:
    // A list's selected device, -1 for none; and the entry that shows a device.
    int selectedDevice(kelmora::MidiSetupList which) const;
    void selectDevice(kelmora::MidiSetupList which, int device);
    void Form_Activate();
    void cmdOK_Click();

    kelmora::Core& core_;
    std::array<QComboBox*, 3> lists_{};
    // What this showing opened on, and which lists the user chose an entry in since.
    kelmora::MidiSetupChoice shown_;
    QLineEdit* syncOffsetCheck_ = nullptr;
};
