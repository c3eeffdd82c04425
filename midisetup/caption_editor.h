#pragma once

#include <array>

#include "core/core.h"
#include "dialog_widgets.h"

class QLineEdit;

// Customize Labels: the caption under each of the 20 knobs. Made for one showing.
class CaptionEditor : public CentredDialog {
    Q_OBJECT

public:
    CaptionEditor(kelmora::Core& core, QWidget* parent);

private:
    void Form_Load();
    void Command1_Click();
    void cmdOK_Click();

    kelmora::Core& core_;
    std::array<QLineEdit*, kelmora::kKnobs> text1_{};
};
