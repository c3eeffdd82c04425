#include "phrase_memorizer_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <utility>

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Each window is made for one showing, so calling Form_Load at the end of the constructor starts
// every opening with no note.
PhraseMemorizerWindow::PhraseMemorizerWindow(kelmora::PhraseMemorizer& memorizer, QWidget* parent)
    : CentredDialog(parent, Qt::Tool), memorizer_(memorizer) {
    setObjectName(QStringLiteral("kelmoraSnapShot"));
    setWindowTitle(QStringLiteral("1039K Memorizer"));
    setFocusPolicy(Qt::StrongFocus);
    auto* grid = new QGridLayout(this);
    currMidiMessageText_ = new QLabel(this);
    currMidiMessageText_->setObjectName(QStringLiteral("currMidiMessageText"));
    grid->addWidget(new QLabel(QStringLiteral("Note(Chan)"), this), 0, 0);
    grid->addWidget(currMidiMessageText_, 0, 1);
    // Box captions in module index order, the same order as kBanks and the memorizer's arrays.
    constexpr std::array<const char*, 3> kModuleBoxes = {"103A ", "103B ", "109 "};
    for (int m = 0; m < kelmora::kModules; ++m) {
        pattMap_[m] = new QCheckBox(QString::fromUtf8(kModuleBoxes[m]), this);
        pattMap_[m]->setObjectName(indexedName("pattMap", m));
        pattMap_[m]->setFocusPolicy(Qt::NoFocus);
        currMapped_[m] = new QLabel(this);
        currMapped_[m]->setObjectName(indexedName("currMapped", m));
        currMapped_[m]->setMinimumWidth(60);
        grid->addWidget(pattMap_[m], m + 1, 0);
        grid->addWidget(currMapped_[m], m + 1, 1);
        // clicked is emitted only for a user's click, not for setChecked, so redraw never feeds
        // back into pattMap_Click.
        connect(pattMap_[m], &QCheckBox::clicked, this, [this, m](bool checked) {
            memorizer_.pattMap_Click(m, checked);
            redraw();
        });
    }
    storeButton_ = dialogButton(this, "Store", "StoreButton");
    editButton_ = dialogButton(this, "Edit", "EditButton");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {storeButton_, editButton_}) {
        button->setFocusPolicy(Qt::NoFocus);
        // No button becomes the dialog's default, so Return is left to keyPressEvent, which closes
        // the window.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Row 4 lies below the note row and the three module rows.
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(storeButton_, &QPushButton::clicked, this, [this] {
        memorizer_.StoreButton_Click();
        redraw();
    });
    connect(editButton_, &QPushButton::clicked, this, [this] {
        memorizer_.EditButton_Click();
        redraw();
    });
    memorizer_.Form_Load();
    redraw();
}

void PhraseMemorizerWindow::redraw() {
    // Every field is set on each call, so the widgets never keep a stale state from an earlier
    // action.
    const kelmora::PhraseMemorizerShown& shown = memorizer_.shown();
    currMidiMessageText_->setText(text(shown.noteText));
    for (int m = 0; m < kelmora::kModules; ++m) {
        currMapped_[m]->setText(text(shown.moduleText[m]));
        pattMap_[m]->setChecked(shown.checked[m]);
        pattMap_[m]->setEnabled(shown.boxEnabled[m]);
    }
    storeButton_->setEnabled(shown.storeEnabled);
    editButton_->setEnabled(shown.editEnabled);
}

void PhraseMemorizerWindow::done(int result) {
    // reject, accept and closing the window all end in done. unloaded_ makes a repeated done skip
    // Form_Unload, so input is reopened and learn mode ended only once.
    if (!std::exchange(unloaded_, true)) memorizer_.Form_Unload();
    CentredDialog::done(result);
}

void PhraseMemorizerWindow::showEvent(QShowEvent* event) {
    CentredDialog::showEvent(event);
    // Focus goes to the dialog itself, because none of its children can take it.
    setFocus();
    memorizer_.stopPlayback();
}

void PhraseMemorizerWindow::focusInEvent(QFocusEvent* event) {
    CentredDialog::focusInEvent(event);
    memorizer_.stopPlayback();
}

void PhraseMemorizerWindow::mousePressEvent(QMouseEvent* event) {
    CentredDialog::mousePressEvent(event);
    memorizer_.stopPlayback();
}

void PhraseMemorizerWindow::keyPressEvent(QKeyEvent* event) {
    // Qt gives the same key code for s and S, so letters work in either case.
    switch (event->key()) {
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
            // Main keyboard digits only.
            if (event->modifiers() & Qt::KeypadModifier) break;
            // Key_1 to Key_3 are consecutive codes, so the difference is the module index 0..2.
            memorizer_.toggleBox(event->key() - Qt::Key_1);
            redraw();
            return;
        case Qt::Key_S:
            memorizer_.StoreButton_Click();
            redraw();
            return;
        case Qt::Key_E:
            memorizer_.EditButton_Click();
            redraw();
            return;
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_L:
            reject();
            return;
        default:
            break;
    }
    // Anything not handled above, including keypad digits, goes to the base class.
    CentredDialog::keyPressEvent(event);
}
