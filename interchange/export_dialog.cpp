/*
 * Builds and runs the Export to MIDI File dialog. ask() runs it modally, and each show refills the
 * bar count and starting-bar label from the session. Save hands the typed count to the exporter,
 * and the dialog closes only when that yields a range.
 */
#include "export_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Uses the window's current size, so size it first: a 400x200 window on a 1920x1080 screen at 0,0
// moves to 760,440.
void centreOnScreen(QWidget& window) {
    const QRect area = window.screen()->geometry();
    window.move(area.x() + area.width() / 2 - window.width() / 2,
                area.y() + area.height() / 2 - window.height() / 2);
}

KelmoraExport::KelmoraExport(kelmora::SongExport& songExport, const kelmora::Session& session,
                             QWidget* parent)
    : QDialog(parent), songExport_(songExport), session_(session) {
    setObjectName(QStringLiteral("kelmoraExport"));
    setWindowTitle(QStringLiteral("Export to MIDI File"));
    auto* frame1 = new QGroupBox(QStringLiteral("Export Details"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* label1 = new QLabel(QStringLiteral("Number of Bars :"), frame1);
    label1->setObjectName(QStringLiteral("Label1"));
    text1_ = new QLineEdit(frame1);
    text1_->setObjectName(QStringLiteral("Text1"));
    label2_ = new QLabel(frame1);
    label2_->setObjectName(QStringLiteral("Label2"));
    auto* details = new QGridLayout(frame1);
    details->addWidget(label1, 0, 0);
    details->addWidget(text1_, 0, 1);
    details->addWidget(label2_, 1, 0, 1, 2);

    command1_ = new QPushButton(QStringLiteral("Save"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    // Enter triggers Save, and Cancel never takes over the default when it gets focus.
    command1_->setDefault(true);
    auto* command2 = new QPushButton(QStringLiteral("Cancel"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command1_);
    buttons->addWidget(command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame1);
    layout->addLayout(buttons);

    connect(command1_, &QPushButton::clicked, this, &KelmoraExport::Command1_Click);
    // Esc rejects as Cancel does.
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<kelmora::ExportRange> KelmoraExport::ask() {
    // Cleared first so that a Save from an earlier use cannot come back after Cancel or Esc, which
    // leave it empty.
    range_.reset();
    exec();
    return range_;
}

void KelmoraExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refilled on every show, so edits left from an earlier use give way to the session's current
    // values.
    text1_->setText(QString::number(session_.song.exportBars));
    label2_->setText(QString::fromStdString(kelmora::startingBarLabel(session_.song.songTick)));
    // The last accepted Save disabled this button, so it is enabled again for this use.
    command1_->setEnabled(true);
    adjustSize();
    centreOnScreen(*this);
    text1_->setFocus();
    text1_->selectAll();
}

void KelmoraExport::Command1_Click() {
    range_ = songExport_.acceptBarCount(text1_->text().toStdString());
    // A refused count keeps the dialog open with range_ empty, so a later Cancel still returns
    // nothing.
    if (!range_) {
        QMessageBox::information(this, QStringLiteral("Kelmora500z"),
                                 QString::fromUtf8(kelmora::kBarCountMessage));
        return;
    }
    command1_->setEnabled(false);
    accept();
}
