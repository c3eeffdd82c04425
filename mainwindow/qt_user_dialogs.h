#pragma once

#include <QStringList>

#include "user_dialogs.h"

class QWidget;

// "description|pattern" pairs as Qt's name filters.
QStringList qtNameFilters(const std::string& filter);

// The real message boxes and file dialogs, over the main window once it is given.
class QtUserDialogs : public kelmora::UserDialogs {
public:
    void setWindow(QWidget* window) { window_ = window; }

    kelmora::SaveAnswer askYesNoCancel(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
    void showExclamation(const std::string& text) override;
    void showInformation(const std::string& text) override;
    void showStop(const std::string& text) override;
    std::string getOpenFileName(const kelmora::FileDialogRequest& request) override;
    std::string getSaveFileName(const kelmora::FileDialogRequest& request) override;
    void setBusyPointer(bool on) override;

private:
    QWidget* window_ = nullptr;
};
