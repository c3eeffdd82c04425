#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "about_window.h"
#include "bar_count_dialog.h"
#include "core/core.h"
#include "core/engine_messages.h"
#include "core/hooks.h"
#include "corrupt_file_window.h"
#include "document_commands.h"
#include "export_command.h"
#include "help_window.h"
#include "rebirth_import_commands.h"
#include "user_dialogs.h"

class QAction;
class QCloseEvent;

// The main window: menus, status bar, the document commands, the close question and the unload.
// Its core is attached once the core exists, before anything runs on it: the core refers to
// the window, so the window is made first.
class KelmoraMaster : public QMainWindow,
                      public kelmora::MainWindowHooks,
                      public kelmora::EngineMessageSink {
    Q_OBJECT

public:
    explicit KelmoraMaster(kelmora::UserDialogs& dialogs, QWidget* parent = nullptr);
    // Unlinks the engine when the window goes without having closed.
    ~KelmoraMaster() override;

    void setCore(kelmora::Core& core);

    // Start-up's load of the window: the engine's notifications come here from now on, the
    // window takes its size and place, and the document is untitled.
    void MDIForm_Load();
    // Start-up runs (true) or has ended (false). A close asked for meanwhile waits for its end:
    // the data it would save is not loaded yet, and the program cannot end before its event
    // loop runs. Input to the window is dropped meanwhile; calling it with true again puts that
    // block in front of the application's event filters installed since.
    void setStartingUp(bool startingUp);

    kelmora::DocumentCommands& documents() { return *documents_; }
    // Created on first use; it stays until unloaded.
    AboutWindow& aboutWindow();
    void unloadAboutWindow();
    // The item of the menu tree named `name`; nullptr for none.
    QAction* menuItem(const char* name) const;

    void showStatusBar(bool on) override;
    void setPasteEnabled(bool enabled) override;
    void setPasteKnobsEnabled(bool enabled) override;
    void setCaption(const std::string& caption) override;
    void showMessageBox(const std::string& text) override;
    void setModeMenus(bool songMode) override;
    // The menu items' own commands, when enabled.
    void mnuPatchDec_Click() override;
    void mnuPatchInc_Click() override;

    // engineWindowProc, on the window thread.
    void engineMessage(const kelmora::EngineMessage& message) override;

    // The status texts of the last copy in pattern mode and in song mode; the mode switch shows
    // the one of the mode entered.
    std::string statusPattMode;
    std::string statusSongMode;

protected:
    // While starting up, the user's keys and clicks on this window are dropped: a command run
    // in the middle of start-up would act on data start-up is about to reset.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close question, then the unload; Cancel keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void connectCommands();
    // Stops playback and hides the panel; false when the user cancelled the close.
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();
    void unlinkEngine();

    void mnuEditCut_Click();
    void mnuToolsSongRandom_Click();
    // The status bar's text.
    void showStatus(const std::string& text);
    void mnuStatusBarEnable_Click(bool checked);
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();

    kelmora::UserDialogs& dialogs_;
    kelmora::Core* core_ = nullptr;
    kelmora::CommonDialog dlgCommonDialog_;
    std::unique_ptr<kelmora::DocumentCommands> documents_;
    CorruptFileWindow corruptFileWindow_{this};
    std::unique_ptr<kelmora::RebirthImportCommands> rebirthImports_;
    std::unique_ptr<ExportCommand> export_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<BarCountDialog> patternCopy_;  // kelmoraPatternCopy, made on first use
    std::unique_ptr<BarCountDialog> songRandom_;   // kelmoraRandomPattern, made on first use
    std::unique_ptr<HelpWindow> help_;
    kelmora::Engine* linkedEngine_ = nullptr;  // must outlive the window
    bool startingUp_ = false;
    bool closeAfterStartUp_ = false;
    bool unloaded_ = false;
};
