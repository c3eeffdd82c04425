#pragma once

#include <QMainWindow>
#include <string>

#include "core/core.h"
#include "core/hooks.h"

class QAction;
class QCloseEvent;

// The main window. Its core is attached once the core exists, before anything runs on it:
// the core refers to the window, so the window is made first.
class KelmoraMaster : public QMainWindow, public kelmora::MainWindowHooks {
    Q_OBJECT

public:
    explicit KelmoraMaster(QWidget* parent = nullptr);

    void setCore(kelmora::Core& core) { core_ = &core; }

    void showStatusBar(bool on) override;
    void setPasteEnabled(bool enabled) override;
    void setCaption(const std::string& caption) override;
    void showMessageBox(const std::string& text) override;

protected:
    // The unload at exit: saves the settings. Always lets the window close.
    void closeEvent(QCloseEvent* event) override;

private:
    void mnuStatusBarEnable_Click(bool checked);

    kelmora::Core* core_ = nullptr;
    QAction* mnuEditPaste_;
    QAction* mnuStatusBarEnable_;
};
