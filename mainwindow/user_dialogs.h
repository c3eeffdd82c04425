#pragma once

#include <string>

// The message boxes, file dialogs and busy pointer of the main window's commands. The window
// shows the real ones; tests script the answers.

namespace kelmora {

enum class SaveAnswer { Yes, No, Cancel };

// A file dialog's settings for one showing.
struct FileDialogRequest {
    std::string fileName;       // proposed name
    std::string filter;         // "description|pattern" pairs, joined by "|"
    std::string defaultSuffix;  // added to a name typed without one; "" adds none
    std::string title = {};     // "" for the platform's own
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Exclamation icon, Yes, No and Cancel; closing the box answers Cancel.
    virtual SaveAnswer askYesNoCancel(const std::string& text) = 0;
    // Exclamation icon, OK and Cancel; true for OK.
    virtual bool askOkCancel(const std::string& text) = 0;
    // Exclamation icon and OK.
    virtual void showExclamation(const std::string& text) = 0;
    // Information icon and OK.
    virtual void showInformation(const std::string& text) = 0;
    // Stop icon and OK.
    virtual void showStop(const std::string& text) = 0;
    // The chosen path; empty when the dialog was cancelled. A file that exists is not
    // questioned here: the commands ask themselves.
    virtual std::string getOpenFileName(const FileDialogRequest& request) = 0;
    virtual std::string getSaveFileName(const FileDialogRequest& request) = 0;
    // The hourglass over the main window while a command works.
    virtual void setBusyPointer(bool on) = 0;
};

// The main window's one file dialog, shared by its file commands: it proposes the name kept
// from its last use.
struct CommonDialog {
    std::string fileName;
};

}  // namespace kelmora
