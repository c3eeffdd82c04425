/*
 * Builds the converter dialog: a digit-only line edit for each converter field, grouped into one
 * frame per bass-line unit and one for the drums, above a progress frame and the buttons. OK
 * gathers every field's text in field order and hands it to the RebirthConverter, which runs the
 * conversion inside the handler while the dialog shows progress. A refused field is focused and
 * the dialog stays open. RebirthFileOpen makes a fresh converter and dialog for each conversion.
 */
#include "rebirth_to_midi_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "export_dialog.h"

using kelmora::converterField;

namespace {

const QString kProgressCaption = QStringLiteral("Conversion Progress");

// The label of a field without its frame's name ("Top 303 Cutoff" shows as "Cutoff").
QString shortLabel(int f) {
    const QString label = QString::fromUtf8(converterField(f).label);
    // Labels starting with "808" drop one word, the others two; section returns from that word to
    // the end.
    return label.section(QLatin1Char(' '), label.startsWith(QLatin1String("808")) ? 1 : 2);
}

// Keys that move, confirm or cancel rather than type.
bool passesThrough(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return true;
        default:
            // Keys without text, such as arrows and Home, and Ctrl shortcuts such as paste go
            // through; the validator still vets pasted text.
            return key.text().isEmpty() || (key.modifiers() & Qt::ControlModifier) != 0;
    }
}

}  // namespace

Rebirth_to_MIDI::Rebirth_to_MIDI(kelmora::RebirthConverter& converter, QWidget* parent)
    : QDialog(parent), converter_(converter) {
    setObjectName(QStringLiteral("Rebirth_to_MIDI"));
    setWindowTitle(QStringLiteral("ReBirth(tm) Rbs to MIDI file Converter "));
    const kelmora::ConverterTexts design = kelmora::converterDesignTexts();
    // One validator, owned by the dialog, shared by every field.
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Every field must exist before the frames below are built, since they fetch the fields
    // through field().
    for (int f = 0; f < kelmora::kConverterFields; ++f) {
        auto* box =
            new QLineEdit(QString::fromStdString(design[static_cast<std::size_t>(f)]), this);
        box->setObjectName(QString::fromUtf8(converterField(f).control));
        box->setValidator(digits);
        box->installEventFilter(this);
        fields_[static_cast<std::size_t>(f)] = box;
    }
    auto* drums = new QGroupBox(QStringLiteral("808"), this);
    auto* drumForm = new QFormLayout(drums);
    drumForm->addRow(shortLabel(kelmora::DRUMS_MIDI_Channel), field(kelmora::DRUMS_MIDI_Channel));

    progressFrame_ = new QGroupBox(kProgressCaption, this);
    progressBar1_ = new QProgressBar(progressFrame_);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setRange(0, 100);
    // Hidden until the first setProgress; the frame's minimum height keeps room for the bar so the
    // dialog need not grow when it appears.
    progressBar1_->hide();
    auto* progressLayout = new QVBoxLayout(progressFrame_);
    progressLayout->addWidget(progressBar1_);
    progressFrame_->setMinimumHeight(progressBar1_->sizeHint().height() * 2);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel_Button"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK_Button"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &Rebirth_to_MIDI::OK_Button_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bassLineFrame("Top 303", kelmora::TOP_303_MIDI_Channel));
    layout->addWidget(bassLineFrame("Mid 303", kelmora::MID_303_MIDI_Channel));
    layout->addWidget(drums);
    layout->addWidget(progressFrame_);
    layout->addLayout(buttons);
}

QGroupBox* Rebirth_to_MIDI::bassLineFrame(const char* title, int first) {
    auto* frame = new QGroupBox(QString::fromUtf8(title), this);
    auto* notes = new QFormLayout;
    // A unit's eight fields are consecutive from `first`: three note settings, then five knob
    // controller numbers.
    for (int f = first; f < first + 3; ++f) notes->addRow(shortLabel(f), field(f));
    auto* knobs = new QGroupBox(QStringLiteral("Map Knob to Controller"), frame);
    auto* knobForm = new QFormLayout(knobs);
    for (int f = first + 3; f < first + 8; ++f) knobForm->addRow(shortLabel(f), field(f));
    auto* row = new QHBoxLayout(frame);
    row->addLayout(notes);
    row->addWidget(knobs);
    return frame;
}

bool Rebirth_to_MIDI::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const QString text = key.text();
        const bool digit =
            text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        // A consumed key never reaches the line edit.
        if (!digit && !passesThrough(key)) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Rebirth_to_MIDI::OK_Button_Click() {
    kelmora::ConverterTexts texts;
    for (int f = 0; f < kelmora::kConverterFields; ++f) {
        texts[static_cast<std::size_t>(f)] = field(f)->text().toStdString();
    }
    // The converter returns the index of a field it refuses, or nothing, which closes the dialog
    // as accepted.
    if (const std::optional<int> refused = converter_.OK_Button_Click(texts, *this)) {
        field(*refused)->setFocus();
        field(*refused)->selectAll();
        return;
    }
    accept();
}

void Rebirth_to_MIDI::setProgress(int value) {
    progressBar1_->show();
    // The processEvents below leaves user input queued, so OK and Cancel cannot run again while
    // the conversion is under way.
    progressBar1_->setValue(value);
    // The conversion runs in the OK handler: let the bar and the frame repaint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Rebirth_to_MIDI::setDrumShare(int share) {
    // Replaces the "Conversion Progress" caption with the bare number.
    progressFrame_->setTitle(QString::number(share));
}

void RebirthFileOpen(QWidget* parent, kelmora::UserDialogs& dialogs,
                     kelmora::CorruptFileNotice& notice) {
    kelmora::RebirthConverter converter(dialogs, notice);
    // A cancelled song choice shows no dialog.
    if (!converter.chooseSong()) return;
    // The dialog holds a reference to the converter, which lives until exec returns.
    Rebirth_to_MIDI dialog(converter, parent);
    // Sized first so that centring uses the final size.
    dialog.adjustSize();
    centreOnScreen(dialog);
    dialog.exec();
}
