/*
 * Builds the Midi Output dialog: two bassline frames, each with six knob boxes and a row for
 * channel, base note and velocity. A drum frame follows with eight knob boxes, a nested frame of
 * default notes and the drum channel. Boxes are filled from midiOutputBoxes when the dialog is
 * built. OK copies every box into a MidiOutputBoxes, closes the dialog and hands the texts to
 * storeMidiOutputBoxes.
 */
#include "midi_output_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "dialog_widgets.h"
#include "midi_output_map.h"

namespace {

// Names over the knob boxes of each bassline frame, column by column.
constexpr std::array<const char*, 6> kBasslineLabels = {"Cutoff", "Res",    "Env Amp",
                                                        "Decay",  "Ctrl 1", "Accent"};
// Names over the drum knob boxes, knobs 12..19 in order.
constexpr std::array<const char*, 8> kDrumLabels = {"Bass ", "Snare", "Clap",   "CHat1",
                                                    "CHat2", "OHat",  "Drum 1", "Accent"};

QLabel* label(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

}  // namespace

MidiOutputDialog::MidiOutputDialog(kelmora::Core& core, QWidget* parent)
    : CentredDialog(parent), core_(core) {
    setObjectName(QStringLiteral("kelmoraOptionsMidiOutput"));
    setWindowTitle(QStringLiteral("Midi Output (Sequencer)"));
    std::vector<QWidget*> tabOrder;
    auto* layout = new QVBoxLayout(this);

    for (int m = 0; m < 2; ++m) {
        auto* frame =
            new QGroupBox(QString::fromUtf8(m == 0 ? "103A Bassline" : "103B Bassline"), this);
        auto* grid = new QGridLayout(frame);
        for (int i = 0; i < 6; ++i) {
            // The knobs of module m are 6m..6m+5: the third box of 103B is knob 8.
            const int k = 6 * m + i;
            newMapping_[k] = numberBox(frame, indexedName("newMapping", k));
            grid->addWidget(label(frame, kBasslineLabels[i]), 0, i);
            grid->addWidget(newMapping_[k], 1, i);
            tabOrder.push_back(newMapping_[k]);
        }
        chan_[m] = numberBox(frame, indexedName("chan", m));
        offset_[m] = numberBox(frame, indexedName("offset", m));
        vel_[m] = numberBox(frame, indexedName("vel", m));
        // Channel, base note and velocity of module m share rows 2 and 3 under its knob boxes.
        const std::array<std::pair<const char*, QLineEdit*>, 3> row = {
            {{"Midi Channel", chan_[m]}, {"Base Note", offset_[m]}, {"Velocity", vel_[m]}}};
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(label(frame, row[i].first), 2, i);
            grid->addWidget(row[i].second, 3, i);
            tabOrder.push_back(row[i].second);
        }
        layout->addWidget(frame);
    }

    auto* drums = new QGroupBox(QStringLiteral("109 Dummer"), this);
    auto* drumGrid = new QGridLayout(drums);
    for (int i = 0; i < 8; ++i) {
        const int k = 12 + i;
        newMapping_[k] = numberBox(drums, indexedName("newMapping", k));
        drumGrid->addWidget(label(drums, kDrumLabels[i]), 0, i);
        drumGrid->addWidget(newMapping_[k], 1, i);
        drumGrid->addWidget(label(drums, "Level"), 2, i);
        tabOrder.push_back(newMapping_[k]);
    }
    // Parented to the drum frame and placed in its grid on row 3, spanning one column per voice.
    auto* notes = new QGroupBox(QStringLiteral("Drum Note Defaults"), drums);
    auto* noteGrid = new QGridLayout(notes);
    for (int v = 0; v < kelmora::kDrumVoices; ++v) {
        noteNum_[v] = numberBox(notes, indexedName("noteNum", v));
        noteGrid->addWidget(label(notes, "Note#"), 0, v);
        noteGrid->addWidget(noteNum_[v], 1, v);
        tabOrder.push_back(noteNum_[v]);
    }
    drumGrid->addWidget(notes, 3, 0, 1, kelmora::kDrumVoices);
    // Entry 2 of the channel boxes is the drum channel; entries 0 and 1 were made in the bassline
    // frames.
    chan_[2] = numberBox(drums, indexedName("chan", 2));
    drumGrid->addWidget(label(drums, "Midi Channel"), 4, 0);
    drumGrid->addWidget(chan_[2], 5, 0);
    tabOrder.push_back(chan_[2]);
    layout->addWidget(drums);

    auto* cmdCancel = dialogButton(this, "Cancel", "cmdCancel");
    auto* cmdOK = dialogButton(this, "OK", "cmdOK");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    // The size follows the layout, and the dialog cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Tab reaches OK before Cancel, though Cancel is placed to its left.
    tabOrder.push_back(cmdOK);
    tabOrder.push_back(cmdCancel);
    chainTabOrder(tabOrder);

    connect(cmdOK, &QPushButton::clicked, this, &MidiOutputDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filled once here, since the dialog is made for one showing.
    Form_Load();
}

void MidiOutputDialog::Form_Load() {
    const kelmora::MidiOutputBoxes boxes = kelmora::midiOutputBoxes(core_.session.midiConfig);
    for (int k = 0; k < kelmora::kKnobs; ++k) setBoxText(*newMapping_[k], boxes.newMapping[k]);
    for (int v = 0; v < kelmora::kDrumVoices; ++v) setBoxText(*noteNum_[v], boxes.noteNum[v]);
    for (int m = 0; m < kelmora::kModules; ++m) setBoxText(*chan_[m], boxes.chan[m]);
    for (int m = 0; m < 2; ++m) {
        setBoxText(*offset_[m], boxes.offset[m]);
        setBoxText(*vel_[m], boxes.vel[m]);
    }
    newMapping_[0]->setFocus();
}

void MidiOutputDialog::cmdOK_Click() {
    kelmora::MidiOutputBoxes boxes;
    for (int k = 0; k < kelmora::kKnobs; ++k) boxes.newMapping[k] = boxText(*newMapping_[k]);
    for (int v = 0; v < kelmora::kDrumVoices; ++v) boxes.noteNum[v] = boxText(*noteNum_[v]);
    for (int m = 0; m < kelmora::kModules; ++m) boxes.chan[m] = boxText(*chan_[m]);
    for (int m = 0; m < 2; ++m) {
        boxes.offset[m] = boxText(*offset_[m]);
        boxes.vel[m] = boxText(*vel_[m]);
    }
    // No input is refused, so OK always closes the dialog; texts corrected by the store are not
    // shown back, and any message about an unwritten file comes after the dialog is hidden.
    accept();
    kelmora::storeMidiOutputBoxes(core_, boxes);
}
