/*
 * Shows export progress as a bar in an application-modal window and records Cancel in a flag that
 * callers read through cancelled(). showProgress opens the window, setProgress moves the bar and
 * hideProgress closes the window.
 */
#include "export_meter.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "export_dialog.h"

ExportMeter::ExportMeter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportMeter"));
    setWindowTitle(QStringLiteral("Exporting to MIDI File"));
    setWindowModality(Qt::ApplicationModal);
    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setTextVisible(false);
    auto* command1 = new QPushButton(QStringLiteral("Cancel"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progressBar1_);
    layout->addWidget(command1, 0, Qt::AlignHCenter);
    resize(320, sizeHint().height());
    connect(command1, &QPushButton::clicked, this, &ExportMeter::reject);
}

void ExportMeter::showProgress(int minimum, int maximum, int value) {
    // Cleared on each show so that a Cancel from an earlier export does not stop this one.
    cancelled_ = false;
    progressBar1_->setRange(minimum, maximum);
    progressBar1_->setValue(value);
    centreOnScreen(*this);
    show();
}

void ExportMeter::setProgress(int value) {
    progressBar1_->setValue(value);
}

void ExportMeter::hideProgress() {
    hide();
}

void ExportMeter::reject() {
    // Does not call QDialog::reject: it only sets the flag and hides, and stopping is left to
    // whoever reads cancelled().
    cancelled_ = true;
    hide();
}
