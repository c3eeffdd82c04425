#pragma once

#include <string>

#include "core/core.h"
#include "user_dialogs.h"

// The File menu's document commands, the start-up open and the questions they ask.

namespace kelmora {

inline constexpr const char* kPatternFilter = "Kelmora pattren (*.kmp)|*.kmp";

class DocumentCommands {
public:
    DocumentCommands(Core& core, UserDialogs& dialogs, CommonDialog& dialog)
        : core_(core), dialogs_(dialogs), dialog_(dialog) {}

    void mnuFileNew_Click();
    void mnuFileOpenPatt_Click();
    void mnuFileSavePatt_Click();
    void mnuSaveAs_Click();
    // Start-up: opens the file named on the command line.
    void OpenOnLoad(const std::string& name);

    // Asks whether to save the changes, when there are any. True when the caller must stop:
    // the user cancelled, or chose Yes and the document is still unsaved.
    bool wannaSaveYourWorkCancel();
    // 1 = go on (OK, or no such file), 2 = Cancel.
    int wannaOverwrite(const std::string& name);

private:
    // Loads `name` and shows it as the document; false (nothing changed) when it is no document.
    bool openDocument(const std::string& name);
    // The document is now `name`, unchanged since its last save.
    void setDocument(const std::string& name);

    Core& core_;
    UserDialogs& dialogs_;
    CommonDialog& dialog_;
    bool bSaveAs_ = false;
};

}  // namespace kelmora
