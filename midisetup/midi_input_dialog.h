#pragma once

#include <array>

#include "core/core.h"
#include "dialog_widgets.h"

class QLineEdit;

// Midi Input: the incoming controller that moves each knob, the control and phrase channels and
// the base notes of MIDI pattern editing. Made for one showing; a duplicate controller keeps it
// open.
class MidiInputDialog : public CentredDialog {
    Q_OBJECT

public:
    MidiInputDialog(kelmora::Core& core, QWidget* parent);

private:
    void Form_Load();
    void cmdOK_Click();

    kelmora::Core& core_;
    std::array<QLineEdit*, kelmora::kKnobs> newMapping_{};
    QLineEdit* chan_ = nullptr;
    std::array<QLineEdit*, 2> pOff_{};
    QLineEdit* pTriggChan_ = nullptr;
};
