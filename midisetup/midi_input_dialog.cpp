/*
 * Builds the Midi Input dialog from a table of three frames, one number box per knob, plus boxes
 * for the control channel, the two pattern bases and the phrase channel. The boxes are filled from
 * midiInputBoxes when the dialog is built. OK collects every box into a MidiInputBoxes, lets
 * storeMidiInputBoxes check and store it, shows the corrected knob texts, and closes only when no
 * two knobs share a controller.
 */
#include "midi_input_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "midi_input_map.h"

namespace {

// One frame of knob boxes: its boxes are knobs firstKnob onward, one per label, so the 6, 6 and 8
// labels of the three frames cover knobs 0..19.
struct KnobFrame {
    const char* caption;
    int firstKnob;
    std::vector<const char*> labels;
    bool levels;  // "Level" under each box
};

// A frame holding one labelled box.
QGroupBox* boxFrame(QWidget* parent, const char* caption, const char* label, QLineEdit* box) {
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(new QLabel(QString::fromUtf8(label), frame));
    layout->addWidget(box);
    return frame;
}

}  // namespace

MidiInputDialog::MidiInputDialog(kelmora::Core& core, QWidget* parent)
    : CentredDialog(parent), core_(core) {
    setObjectName(QStringLiteral("kelmoraOptionsMidiInput"));
    setWindowTitle(QStringLiteral("Midi Input (Control)"));
    const std::vector<const char*> bassline = {"Cutoff", "Res",    "Env Amp",
                                               "Decay",  "Ctrl 1", "Accent"};
    const std::array<KnobFrame, 3> frames = {{
        {"103A Bassline Continuous Control", 0, bassline, false},
        {"103B Bassline Continuous Control", 6, bassline, false},
        {"109 Dummer Continuous Control",
         12,
         {"Bass ", "Snare", "Clap", "CHat1", "CHat2", "OHat", "Drum 1", "Accent"},
         true},
    }};
    auto* layout = new QVBoxLayout(this);
    std::vector<QWidget*> tabOrder;
    for (const KnobFrame& design : frames) {
        auto* frame = new QGroupBox(QString::fromUtf8(design.caption), this);
        auto* grid = new QGridLayout(frame);
        for (std::size_t i = 0; i < design.labels.size(); ++i) {
            // Box i of a frame is knob firstKnob + i: the third drum box is knob 14.
            const int k = design.firstKnob + static_cast<int>(i);
            const int column = static_cast<int>(i);
            newMapping_[k] = numberBox(frame, indexedName("newMapping", k));
            grid->addWidget(new QLabel(QString::fromUtf8(design.labels[i]), frame), 0, column);
            grid->addWidget(newMapping_[k], 1, column);
            if (design.levels)
                grid->addWidget(new QLabel(QStringLiteral("Level"), frame), 2, column);
            tabOrder.push_back(newMapping_[k]);
        }
        layout->addWidget(frame);
    }

    chan_ = numberBox(this, QStringLiteral("chan"));
    // pOff_[0] is Select Base and pOff_[1] Step Base, as in MidiInputBoxes; the grid shows Step
    // Base first, and the tab order follows the grid.
    pOff_ = {numberBox(this, indexedName("pOff", 0)), numberBox(this, indexedName("pOff", 1))};
    pTriggChan_ = numberBox(this, QStringLiteral("pTriggChan"));
    auto* patternEdit = new QGroupBox(QStringLiteral("MIDI Pattern Edit"), this);
    auto* patternGrid = new QGridLayout(patternEdit);
    patternGrid->addWidget(new QLabel(QStringLiteral("Step Base"), patternEdit), 0, 0);
    patternGrid->addWidget(pOff_[1], 1, 0);
    patternGrid->addWidget(new QLabel(QStringLiteral("Select Base"), patternEdit), 0, 1);
    patternGrid->addWidget(pOff_[0], 1, 1);

    auto* cmdOK = dialogButton(this, "OK", "cmdOK");
    auto* cmdCancel = dialogButton(this, "Cancel", "cmdCancel");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(boxFrame(this, "Control Global", "Midi Channel", chan_));
    bottom->addWidget(patternEdit);
    bottom->addWidget(boxFrame(this, "Phrase Channel", "Midi Channel", pTriggChan_));
    bottom->addStretch();
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
    // The dialog takes the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    tabOrder.insert(tabOrder.end(), {chan_, pOff_[1], pOff_[0], pTriggChan_, cmdOK, cmdCancel});
    chainTabOrder(tabOrder);
    connect(cmdOK, &QPushButton::clicked, this, &MidiInputDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filled once here, since the dialog is made for one showing.
    Form_Load();
}

void MidiInputDialog::Form_Load() {
    const kelmora::MidiInputBoxes boxes = kelmora::midiInputBoxes(core_.session.midiConfig);
    for (int k = 0; k < kelmora::kKnobs; ++k) setBoxText(*newMapping_[k], boxes.newMapping[k]);
    setBoxText(*chan_, boxes.chan);
    setBoxText(*pOff_[0], boxes.pOff[0]);
    setBoxText(*pOff_[1], boxes.pOff[1]);
    setBoxText(*pTriggChan_, boxes.pTriggChan);
    newMapping_[0]->setFocus();
}

void MidiInputDialog::cmdOK_Click() {
    kelmora::MidiInputBoxes boxes;
    for (int k = 0; k < kelmora::kKnobs; ++k) boxes.newMapping[k] = boxText(*newMapping_[k]);
    boxes.chan = boxText(*chan_);
    boxes.pOff = {boxText(*pOff_[0]), boxText(*pOff_[1])};
    boxes.pTriggChan = boxText(*pTriggChan_);
    const kelmora::MidiInputResult result = kelmora::storeMidiInputBoxes(core_, boxes);
    // The store may have replaced knob texts with the limit used or the stored controller; they
    // are shown back, also when the dialog stays open.
    for (int k = 0; k < kelmora::kKnobs; ++k) setBoxText(*newMapping_[k], boxes.newMapping[k]);
    if (result == kelmora::MidiInputResult::DuplicateController) {
        showPlainMessage(this, kelmora::kDuplicateControllers);
        // On a duplicate controller the message is shown and the dialog is not accepted, so the
        // user can correct the boxes.
        return;
    }
    accept();
}
