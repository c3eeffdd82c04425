#pragma once

#include <array>

#include "core/core.h"
#include "dialog_widgets.h"

class QLineEdit;

// Midi Output: the channel, base note and velocity of each module, the controller number of
// each knob and the default notes of the 109's voices. Made for one showing.
class MidiOutputDialog : public CentredDialog {
    Q_OBJECT

public:
    MidiOutputDialog(kelmora::Core& core, QWidget* parent);

private:
    void Form_Load();
    void cmdOK_Click();

    kelmora::Core& core_;
    std::array<QLineEdit*, kelmora::kKnobs> newMapping_{};
    std::array<QLineEdit*, kelmora::kDrumVoices> noteNum_{};
    std::array<QLineEdit*, kelmora::kModules> chan_{};
    std::array<QLineEdit*, 2> offset_{};
    std::array<QLineEdit*, 2> vel_{};
};
