#pragma once

#include <array>

#include "dialog_widgets.h"
#include "phrase_memorizer.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The phrase memorizer window, made for one showing. It draws what the memorizer decides and
// sees every key first: its buttons and boxes never take the focus.
class PhraseMemorizerWindow : public CentredDialog {
    Q_OBJECT

public:
    PhraseMemorizerWindow(kelmora::PhraseMemorizer& memorizer, QWidget* parent);

    // Draws the memorizer's state.
    void redraw();
    // Every closing ends here, once.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    kelmora::PhraseMemorizer& memorizer_;
    QLabel* currMidiMessageText_ = nullptr;
    std::array<QCheckBox*, kelmora::kModules> pattMap_{};
    std::array<QLabel*, kelmora::kModules> currMapped_{};
    QPushButton* storeButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    bool unloaded_ = false;
};
