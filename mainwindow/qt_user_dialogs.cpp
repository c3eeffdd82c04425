/*
 * Implements the dialog interface with Qt. Every message box goes through messageBox, with the
 * program title and window_ as parent. Both file dialogs go through showFileDialog, which turns
 * the request's pipe-separated filter into Qt name filters with qtNameFilters. Until setWindow is
 * called, window_ is null: boxes then open without a parent and setBusyPointer does nothing. The
 * pressed button is mapped back to SaveAnswer or bool.
 */
#include "qt_user_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace {

// The program's title, which every message box carries.
const QString kTitle = QStringLiteral("Kelmora500z");

// Returns the StandardButton value that exec() reports for the button that closed the box.
int messageBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text,
               QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, kTitle, QString::fromStdString(text), buttons, parent);
    return box.exec();
}

std::string showFileDialog(QWidget* parent, const kelmora::FileDialogRequest& request,
                           QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
    // Open accepts only an existing file; save accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // The commands ask themselves before they replace a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(qtNameFilters(request.filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    // decodeName and encodeName convert between the platform's file-name bytes and QString, so the
    // path round-trips through std::string.
    dialog.selectFile(QFile::decodeName(request.fileName.c_str()));
    // A cancelled dialog or an empty selection returns an empty string, which callers read as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace

// For example, "Patterns (*.pat)|*.pat|All|*.*;*.x" gives "Patterns (*.pat)" unchanged, since it
// already ends with its bracketed patterns. It also gives "All (*.* *.x)", with ';' turned into
// spaces. A trailing description without a pattern is dropped, because the loop needs both halves
// of a pair.
QStringList qtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString& description = parts[i];
        filters << (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))
                        ? description
                        : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

kelmora::SaveAnswer QtUserDialogs::askYesNoCancel(const std::string& text) {
    switch (messageBox(window_, QMessageBox::Warning, text,
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return kelmora::SaveAnswer::Yes;
        case QMessageBox::No:
            return kelmora::SaveAnswer::No;
        // Cancel, and any other result than Yes or No, such as closing the box, answers Cancel.
        default:
            return kelmora::SaveAnswer::Cancel;
    }
}

bool QtUserDialogs::askOkCancel(const std::string& text) {
    return messageBox(window_, QMessageBox::Warning, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void QtUserDialogs::showExclamation(const std::string& text) {
    messageBox(window_, QMessageBox::Warning, text, QMessageBox::Ok);
}

void QtUserDialogs::showInformation(const std::string& text) {
    messageBox(window_, QMessageBox::Information, text, QMessageBox::Ok);
}

void QtUserDialogs::showStop(const std::string& text) {
    messageBox(window_, QMessageBox::Critical, text, QMessageBox::Ok);
}

std::string QtUserDialogs::getOpenFileName(const kelmora::FileDialogRequest& request) {
    return showFileDialog(window_, request, QFileDialog::AcceptOpen);
}

std::string QtUserDialogs::getSaveFileName(const kelmora::FileDialogRequest& request) {
    return showFileDialog(window_, request, QFileDialog::AcceptSave);
}

void QtUserDialogs::setBusyPointer(bool on) {
    // With no window there is nothing to set the pointer on.
    if (window_ == nullptr) return;
    if (on) {
        window_->setCursor(Qt::WaitCursor);
    } else {
        window_->unsetCursor();
    }
}
