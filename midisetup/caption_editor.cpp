/*
 * Edits the caption shown under each knob: a line box per knob, set under the knob's name, is
 * filled from the session's labels when the dialog is built. Default refills the boxes with the
 * default captions without storing them, and Cancel drops the typed texts. OK gathers every box
 * and hands the captions to storeKnobCaptions, which stores, shows and saves them. One shared
 * validator keeps quotes and line ends out of every box.
 */
#include "caption_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <vector>

#include "knob_captions.h"

namespace {

// Names above the boxes, by knob index; both bassline modules use the same six names, at 0..5 and
// 6..11.
constexpr std::array<const char*, kelmora::kKnobs> kKnobNames = {
    "Cutoff", "Res",     "Env Amp", "Decay",  "Ctrl 1", "Accent", "Cutoff",
    "Res",    "Env Amp", "Decay",   "Ctrl 1", "Accent", "BDrum",  "Snare",
    "Clap",   "ClHt1",   "ClHt2",   "OpHat",  "Loop",   "Accent",
};

// Refuses what "labels.cfg" could not read back: a typed or pasted quote or line end.
class CaptionValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Any text holding a quote or line end is Invalid, so the box refuses the keystroke or
        // paste; every other text, the empty one included, is Acceptable.
        return kelmora::captionAllowed(input.toStdString()) ? Acceptable : Invalid;
    }
};

}  // namespace

CaptionEditor::CaptionEditor(kelmora::Core& core, QWidget* parent)
    : CentredDialog(parent), core_(core) {
    setObjectName(QStringLiteral("Customize"));
    setWindowTitle(QStringLiteral("Label Customize"));
    setFixedSize(416, 265);
    auto* validator = new CaptionValidator(this);
    auto* grid = new QGridLayout;
    for (int k = 0; k < kelmora::kKnobs; ++k) {
        // Knobs 0..17 fill three rows of six (knob 13 goes to row 2, column 1); knobs 18 and 19
        // take row 3, columns 0 and 1.
        const int row = k < 18 ? k / 6 : 3;
        const int column = k < 18 ? k % 6 : k - 18;
        auto* box = new SelectingLineEdit(this);
        box->setObjectName(indexedName("Text1", k));
        box->setValidator(validator);
        text1_[k] = box;
        auto* cell = new QVBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(new QLabel(QString::fromUtf8(kKnobNames[k]), this));
        cell->addWidget(box);
        grid->addLayout(cell, row, column);
    }
    auto* command1 = dialogButton(this, "Default", "Command1");
    auto* cmdCancel = dialogButton(this, "Cancel", "cmdCancel");
    auto* cmdOK = dialogButton(this, "OK", "cmdOK");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    // Tab runs through the boxes in knob order, then OK, Cancel and Default, the reverse of the
    // buttons' left-to-right order.
    std::vector<QWidget*> tabOrder(text1_.begin(), text1_.end());
    tabOrder.insert(tabOrder.end(), {cmdOK, cmdCancel, command1});
    chainTabOrder(tabOrder);
    connect(command1, &QPushButton::clicked, this, &CaptionEditor::Command1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &CaptionEditor::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void CaptionEditor::Form_Load() {
    for (int k = 0; k < kelmora::kKnobs; ++k) setBoxText(*text1_[k], core_.session.knobLabel[k]);
    text1_[0]->setFocus();
}

void CaptionEditor::Command1_Click() {
    const kelmora::KnobCaptions defaults = kelmora::defaultKnobCaptions();
    for (int k = 0; k < kelmora::kKnobs; ++k) setBoxText(*text1_[k], defaults[k]);
}

void CaptionEditor::cmdOK_Click() {
    kelmora::KnobCaptions captions;
    for (int k = 0; k < kelmora::kKnobs; ++k) captions[k] = boxText(*text1_[k]);
    // The dialog is accepted before the captions are stored, so any message about an unwritten
    // file comes after it is hidden.
    accept();
    kelmora::storeKnobCaptions(core_, captions);
}
