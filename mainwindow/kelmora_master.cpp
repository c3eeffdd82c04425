/*
 * Builds the main window's menus from the menu tree, wires each item to a command in the core,
 * document, import or export objects, and runs start-up, close and unload. setCore must come
 * before any menu command runs, because the connected lambdas dereference core_ and documents_;
 * MDIForm_Load then links the engine and places the window. While start-up runs, an
 * application-wide event filter drops input to this window and holds back any close until
 * setStartingUp(false). A close asks about saving through DocumentCommands, then closes the ports,
 * saves the configuration and unlinks the engine, once.
 */
#include "kelmora_master.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <string_view>
#include <utility>

#include "calculator_window.h"
#include "core/config_files.h"
#include "core/engine_link.h"
#include "core/midi_ports.h"
#include "core/perf_record.h"
#include "edit_pattern_commands.h"
#include "file_names.h"
#include "initialize_commands.h"
#include "knob_clipboard.h"
#include "menu_tree.h"
#include "pattern_clipboard.h"
#include "pattern_randomizers.h"
#include "rebirth_to_midi_dialog.h"
#include "song_clipboard.h"
#include "song_from_edit_mode.h"
#include "song_randomizer.h"
#include "window_placement.h"

namespace {

// The window's design size in pixels, below the menu bar.
constexpr int kClientWidth = 727;
constexpr int kClientHeight = 488;

}  // namespace

KelmoraMaster::KelmoraMaster(kelmora::UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Kelmora 500Z"));
    auto* kelmoraStatus = new QStatusBar(this);
    kelmoraStatus->setObjectName(QStringLiteral("KelmoraStatus"));
    setStatusBar(kelmoraStatus);
    buildMenus();
}

KelmoraMaster::~KelmoraMaster() {
    // After MDIForm_Unload, linkedEngine_ is already null, so this does nothing more.
    unlinkEngine();
}

void KelmoraMaster::setCore(kelmora::Core& core) {
    core_ = &core;
    // documents_ is made first because rebirthImports_ and export_ keep references to it;
    // connectCommands comes last, once every target exists.
    documents_ = std::make_unique<kelmora::DocumentCommands>(core, dialogs_, dlgCommonDialog_);
    rebirthImports_ = std::make_unique<kelmora::RebirthImportCommands>(
        core, dialogs_, dlgCommonDialog_, *documents_, corruptFileWindow_);
    export_ = std::make_unique<ExportCommand>(this, core, dialogs_, dlgCommonDialog_, *documents_);
    connectCommands();
}

void KelmoraMaster::buildMenus() {
    // Each menu and item takes its design's name as object name, which menuItem later finds with
    // findChild.
    for (const kelmora::MenuDesign& design : kelmora::menuTree()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(design.caption));
        menu->setObjectName(QString::fromUtf8(design.name));
        for (const kelmora::MenuItemDesign& item : design.items) {
            // A caption of "-" makes a separator, which is still a QAction and takes the name,
            // shortcut and flags like any other item.
            QAction* action = std::string_view(item.caption) == "-"
                                  ? menu->addSeparator()
                                  : menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromUtf8(item.name));
            action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
            action->setVisible(item.visible);
            action->setEnabled(item.enabled);
            action->setCheckable(item.checkable);
        }
    }
}

void KelmoraMaster::connectCommands() {
    using kelmora::PatternRandomizer;
    // The command is a lambda or a member function, with this as the context, so the connection
    // ends with the window; the name must exist in the menu tree, since the result of menuItem is
    // used as is.
    const auto on = [this](const char* name, auto command) {
        connect(menuItem(name), &QAction::triggered, this, command);
    };
    on("mnuFileNew", [this] { documents_->mnuFileNew_Click(); });
    on("mnuFileOpenPatt", [this] { documents_->mnuFileOpenPatt_Click(); });
    on("mnuFileSavePatt", [this] { documents_->mnuFileSavePatt_Click(); });
    on("mnuSaveAs", [this] { documents_->mnuSaveAs_Click(); });
    on("mnuFileImportRebPatt", [this] { rebirthImports_->mnuFileImportRebPatt_Click(); });
    on("mnuFileRebirthImport", [this] { rebirthImports_->mnuFileRebirthImport_Click(); });
    on("mnuFileExport", [this] { export_->mnuFileExport_Click(); });
    on("mnuFileConvert", [this] { RebirthFileOpen(this, dialogs_, corruptFileWindow_); });
    on("mnuFileExit", [this] {
        core_->panel.clearStepInc();
        // close() goes through closeEvent, so the save question and the unload run just as for the
        // window's close button.
        close();
    });
    // Member functions connect directly; Qt drops triggered's bool argument for those that take
    // none.
    on("mnuEditCut", &KelmoraMaster::mnuEditCut_Click);
    on("mnuEditPaste", [this] { kelmora::pasteClipboard(*core_); });
    on("mnuEditCopyPattern", [this] { kelmora::copyBarKnobs(*core_); });
    on("mnuEditPastePattern", [this] { kelmora::pasteBarKnobs(*core_); });
    on("mnuEditTransposeDown", [this] { kelmora::transposeEdited(*core_, -1); });
    on("mnuEditTransposeUp", [this] { kelmora::transposeEdited(*core_, 1); });
    on("mnuEditMoveLeft", [this] { kelmora::moveEdited(*core_, -1); });
    on("mnuEditMoveRight", [this] { kelmora::moveEdited(*core_, 1); });
    on("mnuEditLoopPt2", [this] { kelmora::loopEdited(*core_, -1); });
    on("mnuEditLoop1", [this] { kelmora::loopEdited(*core_, 1); });
    on("mnuPatchDec", [this] { kelmora::patchEdited(*core_, -1); });
    on("mnuPatchInc", [this] { kelmora::patchEdited(*core_, 1); });
    on("mnuToolsClear", [this] { kelmora::clearPattern(*core_); });
    on("mnuToolsInit", [this] { kelmora::initializePatternOrSong(*core_); });
    on("mnuToolsInitBarfromPatt", [this] { kelmora::initBarFromEditMode(*core_); });
    on("mnuToolsInitSongfromPatt", [this] { kelmora::initSongFromEditMode(*core_); });
    on("mnuToolsSongRandom", &KelmoraMaster::mnuToolsSongRandom_Click);
    on("mnuToolsCalc", [this] {
        // The calculator is a modal dialog on the stack, given the tempo as it is now, and it is
        // destroyed when exec returns.
        CalculatorWindow calculator(core_->session.perfRecord.tempo, this);
        centreOnScreen(calculator);
        calculator.exec();
    });
    on("mnuToolsRNotes", [this] { randomizePattern(*core_, PatternRandomizer::Pitch); });
    on("mnuToolsRandRest", [this] { randomizePattern(*core_, PatternRandomizer::NotesRests); });
    on("mnuToolsROctave", [this] { randomizePattern(*core_, PatternRandomizer::Octaves); });
    on("mnuToolsRAccents", [this] { randomizePattern(*core_, PatternRandomizer::Accents); });
    // triggered, not toggled: showStatusBar sets the check mark without touching the setting.
    on("mnuStatusBarEnable", &KelmoraMaster::mnuStatusBarEnable_Click);
    on("mnuHelpContents", &KelmoraMaster::mnuHelpContents_Click);
    on("mnuHelpAbout", &KelmoraMaster::mnuHelpAbout_Click);
}

QAction* KelmoraMaster::menuItem(const char* name) const {
    return findChild<QAction*>(QString::fromUtf8(name));
}

void KelmoraMaster::MDIForm_Load() {
    linkedEngine_ = &core_->engine;
    // From here on the engine reports to this window; unlinkEngine undoes this.
    linkedEngine_->SetKelmoraHwnd32(this);
    // Once per run: the randomizers draw from it and nothing else seeds it.
    core_->session.randomNumbers.seed(
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // The menu bar's height is added, so the area below it keeps the design size of 727 by 488.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // Centred on its screen, which need not start at the desktop's origin.
    const QRect screenArea = screen()->geometry();
    // For a 1920 by 1080 screen at the origin and a 727 by 510 window, the top-left corner goes to
    // 960 - 363 = 597 and 540 - 255 = 285.
    move(screenArea.x() + screenArea.width() / 2 - width() / 2,
         screenArea.y() + screenArea.height() / 2 - height() / 2);
    // extractFileName leaves kUntitled as it is, so this is the same caption setDocument would
    // give the untitled document.
    core_->session.fileName = kelmora::kUntitled;
    setCaption(kelmora::windowCaption(kelmora::kUntitled));
}

void KelmoraMaster::setStartingUp(bool startingUp) {
    startingUp_ = startingUp;
    if (startingUp) {
        // The filter is installed on the application, not on the window, so events for every child
        // widget pass through eventFilter first.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
    // std::exchange clears the pending close as it reads it, so it is acted on once; the queued
    // call runs from the event loop, when startingUp_ is already false.
    if (!startingUp && std::exchange(closeAfterStartUp_, false)) {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void KelmoraMaster::engineMessage(const kelmora::EngineMessage& message) {
    kelmora::engineWindowProc(*core_, message);
}

void KelmoraMaster::unlinkEngine() {
    // Returns at once when the engine was never linked or is already unlinked, so a second call
    // changes nothing.
    if (linkedEngine_ == nullptr) return;
    linkedEngine_->SetKelmoraHwnd32(nullptr);
    linkedEngine_ = nullptr;
}

AboutWindow& KelmoraMaster::aboutWindow() {
    if (!about_) about_ = std::make_unique<AboutWindow>(QStringLiteral(KELMORA_WEB_ADDRESS), this);
    return *about_;
}

void KelmoraMaster::unloadAboutWindow() {
    about_.reset();
}

void KelmoraMaster::showStatusBar(bool on) {
    statusBar()->setVisible(on);
    menuItem("mnuStatusBarEnable")->setChecked(on);
}

void KelmoraMaster::setPasteEnabled(bool enabled) {
    menuItem("mnuEditPaste")->setEnabled(enabled);
}

void KelmoraMaster::setPasteKnobsEnabled(bool enabled) {
    menuItem("mnuEditPastePattern")->setEnabled(enabled);
}

void KelmoraMaster::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void KelmoraMaster::showMessageBox(const std::string& text) {
    dialogs_.showExclamation(text);
}

void KelmoraMaster::setModeMenus(bool songMode) {
    const kelmora::Session& s = core_->session;
    // Paste follows the clipboard of the mode being entered: the song copy's full flag in song
    // mode, the pattern clipboard otherwise.
    const bool pasteEnabled = songMode ? s.song.bCopyFull : !s.bClipEmpty;
    for (const kelmora::MenuItemState& state :
         kelmora::modeMenuStates(songMode, pasteEnabled, s.knobClip.bKnobClipFull)) {
        QAction* action = menuItem(state.name);
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
        // A null caption keeps the item's current text.
        if (state.caption != nullptr) action->setText(QString::fromUtf8(state.caption));
    }
    statusBar()->showMessage(QString::fromStdString(songMode ? statusSongMode : statusPattMode));
}

void KelmoraMaster::mnuPatchDec_Click() {
    // Triggering the action runs its connected command, patchEdited, so the menu and this call
    // take the same path; a disabled action runs nothing.
    menuItem("mnuPatchDec")->trigger();
}

void KelmoraMaster::mnuPatchInc_Click() {
    menuItem("mnuPatchInc")->trigger();
}

void KelmoraMaster::mnuEditCut_Click() {
    // When beginCopy returns false, the pattern is copied at once, and its status text is kept for
    // pattern mode and shown.
    if (!kelmora::beginCopy(*core_)) {
        statusPattMode = kelmora::copyPattern(*core_);
        showStatus(statusPattMode);
        return;
    }
    // The dialog is built on first use and reused; its callback returns false, after showing the
    // hint, when the count is rejected.
    if (!patternCopy_) {
        const BarCountDialog::Design design{QStringLiteral("Copy Pattern"),
                                            QStringLiteral("Copy Details"),
                                            QStringLiteral("OK"),
                                            {QStringLiteral("Copy Knobs")},
                                            {false},
                                            QSize(175, 135)};
        patternCopy_ = std::make_unique<BarCountDialog>(
            design,
            [this](const std::string& count, const std::vector<bool>& ticks) {
                // copySongBars gives no value for a count it rejects; ticks[0] is the Copy Knobs
                // box.
                const auto status = kelmora::copySongBars(*core_, count, ticks[0]);
                if (!status) {
                    dialogs_.showInformation("Enter the number of Bars to copy (1 to 1000)");
                    return false;
                }
                statusSongMode = *status;
                showStatus(statusSongMode);
                return true;
            },
            this);
        patternCopy_->setObjectName(QStringLiteral("kelmoraPatternCopy"));
    }
    const kelmora::Session& s = core_->session;
    // Each showing fills in the edited module's caption, the last bar count and the bar where the
    // copy starts.
    patternCopy_->showModal(QString::fromStdString(kelmora::copyPatternCaption(s.editSel)),
                            QString::number(s.song.copyBars),
                            QString::fromStdString(kelmora::startingAtBarText(s.song.songTick)));
}

void KelmoraMaster::mnuToolsSongRandom_Click() {
    if (!songRandom_) {
        const BarCountDialog::Design design{
            QStringLiteral("Song Randomize"),
            QStringLiteral("Radomize Details"),
            QStringLiteral("Randomize!"),
            {QStringLiteral("103A"), QStringLiteral("103B"), QStringLiteral("109")},
            {true, false, false},
            QSize(172, 170)};
        songRandom_ = std::make_unique<BarCountDialog>(
            design,
            [this](const std::string& count, const std::vector<bool>& ticks) {
                // The three boxes, in design order, select 103A, 103B and 109; a false result
                // means the count was rejected.
                if (kelmora::randomizeSong(*core_, count, {ticks[0], ticks[1], ticks[2]})) {
                    return true;
                }
                dialogs_.showInformation("Enter the number of Bars to randomize (1 to 1000)");
                return false;
            },
            this);
        songRandom_->setObjectName(QStringLiteral("kelmoraRandomPattern"));
    }
    // The count always starts at 4, whereas the copy dialog offers the last count used.
    songRandom_->showModal(
        QStringLiteral("Song Randomize"), QStringLiteral("4"),
        QString::fromStdString(kelmora::startingAtBarText(core_->session.song.songTick)));
}

void KelmoraMaster::showStatus(const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text));
}

void KelmoraMaster::mnuStatusBarEnable_Click(bool checked) {
    statusBar()->setVisible(checked);
    // The choice is kept in the MIDI configuration as kTrue or kFalse.
    core_->session.midiConfig.statusBarOn = checked ? kelmora::kTrue : kelmora::kFalse;
}

void KelmoraMaster::mnuHelpContents_Click() {
    // The help window is made once, then only shown and brought to the front; it is a separate,
    // non-modal window.
    if (!help_) help_ = std::make_unique<HelpWindow>(this);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void KelmoraMaster::mnuHelpAbout_Click() {
    aboutWindow().showModal();
}

bool KelmoraMaster::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Dialogs (the MIDI warning among them) are windows of their own and still take input.
    if (widget == nullptr || widget->window() != this) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Accepted, so the key goes to the widget (and is dropped there) instead of a shortcut.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // Input events are swallowed; anything else, such as paint and resize events, goes on
            // to the widget.
            return true;
        default:
            return false;
    }
}

void KelmoraMaster::closeEvent(QCloseEvent* event) {
    if (startingUp_) {
        // The close is remembered and refused; setStartingUp(false) queues it again.
        closeAfterStartUp_ = true;
        event->ignore();
        return;
    }
    // Once the window has been unloaded, a further close is accepted without asking again.
    if (!unloaded_) {
        if (!MDIForm_QueryUnload()) {
            event->ignore();
            return;
        }
        MDIForm_Unload();
    }
    event->accept();
}

bool KelmoraMaster::MDIForm_QueryUnload() {
    // True means stop: the user cancelled, or chose Yes and the save did not happen.
    if (documents_->wannaSaveYourWorkCancel()) return false;
    kelmora::beginProgramEnd(*core_);
    if (centralWidget() != nullptr) centralWidget()->hide();
    return true;
}

void KelmoraMaster::MDIForm_Unload() {
    unloaded_ = true;
    kelmora::closeMidiPorts(*core_);
    if (auto error = kelmora::saveGlobalConfig(*core_)) {
        // Reported, but the program ends all the same. One line, though both files may have
        // failed.
        std::ranges::replace(*error, '\n', ' ');
        std::cerr << "kelmora: " << *error << '\n';
    }
    unlinkEngine();
    // The help and about windows are only closed here; their unique_ptrs free them along with the
    // window.
    if (help_) help_->close();
    if (about_) about_->close();
}
