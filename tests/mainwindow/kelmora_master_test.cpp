/*
 * Runs the real main window under Qt Test over a test core with scripted dialogs. Started builds a
 * core that uses this window as its main window, runs the window's load and the panel start-up,
 * and then clears the call log. kMenuBar lists every menu item in the order of the menu bar, with
 * its caption, shortcut and state at start, in song mode and back in pattern mode; checkMenuBar
 * walks the real menus against that list. The other tests press shortcuts and trigger menu items,
 * answer modal dialogs through zero-delay timers, and check the session, the status bar,
 * configuration files and the order of calls during close.
 */
#include "kelmora_master.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "bar_count_dialog.h"
#include "calculator_window.h"
#include "core/defaults.h"
#include "help_window.h"
#include "kelmora_panel.h"
#include "panel_control.h"
#include "panel_window.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace fs = std::filesystem;
using kelmora::test::ScriptedDialogs;
using kelmora::test::TestCore;

namespace {

// Reads the whole file in binary mode, so line counts see every '\n' as written.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The real main window over a fresh test session after the window's load and the core's
// start-up, its configuration in `folder` (by default the test's own empty folder), a plain
// widget standing in for the panel.
struct Started {
    // The core takes the window as its main window. The window comes before core among the
    // members, so it already exists when core binds to it.
    explicit Started(const std::optional<fs::path>& folder = std::nullopt)
        : core{*test.session, test.engine,    test.panel,
               window,        test.pump,      test.midiIn,
               test.midiOut,  test.midiSetup, folder.value_or(test.folder.path())} {
        window.setCore(core);
        window.setCentralWidget(new QWidget);
        // setCore and the central widget have to be in place before the load.
        window.MDIForm_Load();
        kelmora::loadPanel(core);
        test.log.clear();
    }

    QAction* item(const char* name) { return window.menuItem(name); }
    QStatusBar* kelmoraStatus() { return window.findChild<QStatusBar*>("KelmoraStatus"); }
    void showActive() {
        window.show();
        window.activateWindow();
        // Keyboard shortcuts reach only an active window. A failed wait returns from this helper
        // and marks the test failed.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    TestCore test;
    ScriptedDialogs dialogs;
    KelmoraMaster window{dialogs};
    kelmora::Core core;
};

// Sends std::cerr to a string for as long as it lives.
class CaptureStderr {
public:
    // text_ is declared before old_, so it exists when its buffer replaces the one of std::cerr.
    CaptureStderr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    // The previous buffer is restored here, so anything written to std::cerr after this point goes
    // to it again.
    ~CaptureStderr() { std::cerr.rdbuf(old_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

// Disabled means shown but greyed out; Checked means shown, enabled, checkable and checked.
enum class Item { Shown, Disabled, Hidden, Checked };

// One item of the menu bar as designed: its menu's caption, its name, caption ("-": a separator)
// and shortcut, its state at start, in song mode and back in pattern mode, and the captions that
// the modes give it (nullptr: the caption at start).
struct MenuRow {
    const char* menu;
    const char* name;
    const char* caption;
    const char* shortcut;
    Item start;
    Item song;
    Item pattern;
    const char* songCaption = nullptr;
    const char* patternCaption = nullptr;
};

// One-letter names keep the rows of kMenuBar short.
constexpr Item S = Item::Shown;
constexpr Item D = Item::Disabled;
constexpr Item H = Item::Hidden;

// With something copied in both modes, so that Paste is enabled once a mode is entered.
const MenuRow kMenuBar[] = {
    {"&File", "mnuFileNew", "&New", "", S, S, S},
    {"&File", "mnuFileSep1", "-", "", S, S, S},
    {"&File", "mnuFileOpenPatt", "&Open", "Ctrl+O", S, S, S},
    {"&File", "mnuFileSavePatt", "&Save", "Ctrl+S", S, S, S},
    {"&File", "mnuSaveAs", "Save &As", "Ctrl+A", S, S, S},
    {"&File", "mnuFileSep5", "-", "", S, S, S},
    {"&File", "mnuFileImportRebPatt", "Import ReBirth Patterns", "", S, S, S},
    {"&File", "mnuFileRebirthImport", "Import ReBirth Song", "", S, S, S},
    {"&File", "mnuFileExport", "Export to .MID", "", S, S, S},
    {"&File", "mnuFileSep3", "-", "", S, S, S},
    {"&File", "mnuFileConvert", "Convert Rebirth to .MID", "", S, S, S},
    {"&File", "mnuFileSep4", "-", "", S, S, S},
    {"&File", "mnuFileExit", "E&xit", "Ctrl+X", S, S, S},
    {"&Edit", "mnuEditCut", "&Copy", "Ctrl+C", S, S, S, "Copy Pattern", "Copy"},
    {"&Edit", "mnuEditPaste", "&Paste", "Ctrl+V", D, S, S, "Paste Pattern", "Paste"},
    {"&Edit", "mnuEditCopyPattern", "Cop&y Knobs", "Ctrl+D", H, S, H},
    {"&Edit", "mnuEditPastePattern", "Paste Knobs", "Ctrl+F", H, S, H},
    {"&Edit", "mnuEditSel1", "-", "", S, S, S},
    {"&Edit", "mnuEditTransposeDown", "T&ranspose  -1 [ < ]", "", S, H, S},
    {"&Edit", "mnuEditTransposeUp", "&Transpose +1 [ > ]", "", S, H, S},
    {"&Edit", "mnuEditSep2", "-", "", S, H, S},
    {"&Edit", "mnuEditMoveLeft", "&Move Left   [ N ]", "", S, H, S},
    {"&Edit", "mnuEditMoveRight", "M&ove Right [ M ]", "", S, H, S},
    {"&Edit", "mnuEditSep3", "-", "", S, H, S},
    {"&Edit", "mnuEditLoopPt2", "Loop Poi&nt  -1 [ Z ]", "", S, S, S},
    {"&Edit", "mnuEditLoop1", "&Loop Point +1 [ X ]", "", S, S, S},
    {"&Edit", "mnuEditSep5", "-", "", S, S, S},
    {"&Edit", "mnuPatchDec", "Patch -1 [ ; ]", "", S, D, S},
    {"&Edit", "mnuPatchInc", "Patch +1 [ ' ]", "", S, D, S},
    {"&Tools", "mnuToolsRNotes", "Randomize &Pitch", "Ctrl+W", S, D, S},
    {"&Tools", "mnuToolsRandRest", "Randomize Not&es/Rests", "Ctrl+E", S, D, S},
    {"&Tools", "mnuToolsROctave", "Randomize &Octaves", "Ctrl+R", S, D, S},
    {"&Tools", "mnuToolsRAccents", "Randomize &Accents", "Ctrl+T", S, D, S},
    {"&Tools", "mnuToolsSongRandom", "Radomize &Song", "", D, S, D},
    {"&Tools", "mnuToolsSep1", "-", "", S, S, S},
    {"&Tools", "mnuToolsInit", "Intialize Pattern", "Ctrl+Y", S, S, S, "Initialize Song",
     "Initialize Pattern"},
    {"&Tools", "mnuToolsInitBarfromPatt", "Initalize Bar from Edit Mode", "", H, S, H},
    {"&Tools", "mnuToolsInitSongfromPatt", "Initialize Song from Edit Mode", "", H, S, H},
    {"&Tools", "mnuToolsClear", "Clear Pattern", "Ctrl+U", S, D, S},
    {"&Tools", "mnuToolsSep3", "-", "", S, S, S},
    {"&Tools", "mnuToolsLearn", "Phrase Memorizer [ L ]", "", S, S, S},
    {"&Tools", "mnuToolsSep2", "-", "", S, S, S},
    {"&Tools", "mnuToolsCalc", "&Calculator", "", S, S, S},
    {"&Options", "mnuOptionsMidiSetup", "&Midi Setup", "Ctrl+M", S, S, S},
    {"&Options", "mnuOptionsSep1", "-", "", S, S, S},
    {"&Options", "mnuOptionsMidiInput", "Midi &Input", "Ctrl+I", S, S, S},
    {"&Options", "mnuOptionsMidiControl", "Midi &Output", "Ctrl+P", S, S, S},
    {"&Options", "mnuOptionsSep4", "-", "", S, S, S},
    {"&Options", "mnuOtpionsCustomize", "&Customize Labels", "", S, S, S},
    {"&Options", "mnuOptionsSep3", "-", "", S, S, S},
    // No configuration file: the status bar is shown.
    {"&Options", "mnuStatusBarEnable", "Status Bar", "", Item::Checked, Item::Checked,
     Item::Checked},
    {"&Help", "mnuHelpContents", "Contents", "F1", S, S, S},
    {"&Help", "mnuHelpSep1", "-", "", S, S, S},
    {"&Help", "mnuHelpAbout", "&About Kelmora 500Z...", "", S, S, S},
};

enum class Mode { Start, Song, Pattern };

// Walks the menu bar item by item against kMenuBar.
void checkMenuBar(KelmoraMaster& window, Mode mode) {
    // row runs over all menus in order, so one item added, missing or moved anywhere shifts every
    // later row and fails at the first difference.
    std::size_t row = 0;
    for (QAction* menuTitle : window.menuBar()->actions()) {
        for (QAction* action : menuTitle->menu()->actions()) {
            // Each QVERIFY2 returns from checkMenuBar on failure, so callers check
            // currentTestFailed before they go on.
            QVERIFY2(row < std::size(kMenuBar), "more items than designed");
            const MenuRow& r = kMenuBar[row++];
            const std::string where = std::string(r.name) + " at " +
                                      (mode == Mode::Start  ? "start"
                                       : mode == Mode::Song ? "song mode"
                                                            : "pattern mode");
            const char* w = where.c_str();
            QVERIFY2(action->objectName() == r.name, w);
            QVERIFY2(menuTitle->text() == r.menu, w);
            // A mode caption applies only in its own mode; otherwise the start caption is
            // expected.
            const char* caption = mode == Mode::Song && r.songCaption         ? r.songCaption
                                  : mode == Mode::Pattern && r.patternCaption ? r.patternCaption
                                                                              : r.caption;
            if (std::string_view(caption) == "-") {
                QVERIFY2(action->isSeparator(), w);
            } else {
                QVERIFY2(!action->isSeparator() && action->text() == caption, w);
            }
            QVERIFY2(action->shortcut() == QKeySequence(r.shortcut), w);
            const Item state = mode == Mode::Start  ? r.start
                               : mode == Mode::Song ? r.song
                                                    : r.pattern;
            QVERIFY2(action->isVisible() == (state != Item::Hidden), w);
            // A hidden action is never enabled in Qt; it gets its own state back when shown.
            QVERIFY2(action->isEnabled() == (state == Item::Shown || state == Item::Checked), w);
            // Only the status bar item is checkable.
            QVERIFY2(action->isCheckable() == (state == Item::Checked), w);
            QVERIFY2(action->isChecked() == (state == Item::Checked), w);
        }
    }
    // Also fails when the menus hold fewer items than kMenuBar.
    QCOMPARE(row, std::size(kMenuBar));
}

}  // namespace

class KelmoraMasterTest : public QObject {
    Q_OBJECT

private slots:
    void loadLinksEngineAndNamesUntitledDocument();
    void menuStatesAtStartInSongModeAndBack();
    void panelModeSwitchChangesTheMenus();
    void shortcutsRunTheirCommands();
    void statusBarTogglesAndPersists();
    void closeCancelKeepsRunning();
    void closeStopsPlayingThenUnloads();
    void saveFailureDoesNotStopClose();
    void helpContentsShowsOwnPage();
    void copyAndPasteKeysCopyAPatternToAnotherModule();
    void songDialogsActOnTheSong();
    void songPasteIsOfferedOnlyOnceBarsWereCopied();
    void eachPasteIsOfferedAndActsOnlyAfterItsOwnCopy();
    void calculatorOpensAtTheTempo();
};

// Uses its own core with the test's main window, so only the window's link to the engine is under
// test. The window is destroyed without being closed, at the end of the inner block.
void KelmoraMasterTest::loadLinksEngineAndNamesUntitledDocument() {
    TestCore test;
    ScriptedDialogs dialogs;
    kelmora::Core core{*test.session, test.engine,  test.panel,     test.mainWindow,   test.pump,
                       test.midiIn,   test.midiOut, test.midiSetup, test.folder.path()};
    {
        KelmoraMaster window(dialogs);
        window.setCore(core);
        window.MDIForm_Load();
        // Loading makes the window the engine's message sink.
        QCOMPARE(test.engine.messageSink, static_cast<kelmora::EngineMessageSink*>(&window));
        QCOMPARE(test.session->fileName, std::string("untitled.kmp"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelmora 500Z [ untitled.kmp ]"));
        QStringList titles;
        for (QAction* action : window.menuBar()->actions()) titles << action->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Tools", "&Options", "&Help"}));
    }
    // A window that goes without closing is not posted to either.
    QCOMPARE(test.engine.messageSink, nullptr);
}

// The copy buffers decide whether Paste is enabled: the song and knob buffers in song mode,
// bClipEmpty in pattern mode. Each mode shows its own saved status text.
void KelmoraMasterTest::menuStatesAtStartInSongModeAndBack() {
    Started s;
    checkMenuBar(s.window, Mode::Start);
    if (QTest::currentTestFailed()) return;

    s.core.session.song.bCopyFull = true;
    s.core.session.knobClip.bKnobClipFull = true;
    s.window.statusSongMode = "Copied 4 bars";
    // The status message stored for song mode appears as soon as that mode is entered.
    s.window.setModeMenus(true);
    checkMenuBar(s.window, Mode::Song);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(s.kelmoraStatus()->currentMessage(), QStringLiteral("Copied 4 bars"));

    // Paste follows the pattern copy buffer in pattern mode.
    s.core.session.bClipEmpty = false;
    s.window.statusPattMode = "103A pattern copied";
    s.window.setModeMenus(false);
    checkMenuBar(s.window, Mode::Pattern);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(s.kelmoraStatus()->currentMessage(), QStringLiteral("103A pattern copied"));

    // With every buffer empty again, Paste is disabled in both modes, and so is Paste Knobs in
    // song mode.
    s.core.session.bClipEmpty = true;
    s.window.setModeMenus(false);
    QVERIFY(!s.item("mnuEditPaste")->isEnabled());
    s.core.session.song.bCopyFull = false;
    s.core.session.knobClip.bKnobClipFull = false;
    s.window.setModeMenus(true);
    QVERIFY(!s.item("mnuEditPaste")->isEnabled());
    QVERIFY(!s.item("mnuEditPastePattern")->isEnabled());
}

// Clicking the panel's mode switch toggles song mode and swaps the menus with it. In song mode the
// knobs are closed to input and the time display is open.
void KelmoraMasterTest::panelModeSwitchChangesTheMenus() {
    using kelmora::Control;
    kelmora::test::PanelWindow w;
    KelmoraMaster& window = w.window;
    KelmoraPanel* kelmoraPanel = w.kelmoraPanel;
    kelmora::Core& core = w.core;

    QTest::mouseClick(kelmoraPanel->control(Control::Check1, 0), Qt::LeftButton);
    QVERIFY(core.session.bSongMode);
    QVERIFY(!window.menuItem("mnuEditTransposeUp")->isVisible());
    QVERIFY(window.menuItem("mnuToolsSongRandom")->isEnabled());
    QCOMPARE(window.menuItem("mnuToolsInit")->text(), QStringLiteral("Initialize Song"));
    QCOMPARE(kelmoraPanel->frame(Control::Check1, 0), 1);
    QVERIFY(!kelmoraPanel->control(Control::knobSprite, 0)->isEnabled());
    QVERIFY(kelmoraPanel->control(Control::timeDisplay, 0)->isEnabled());

    QTest::mouseClick(kelmoraPanel->control(Control::Check1, 0), Qt::LeftButton);
    QVERIFY(!core.session.bSongMode);
    QVERIFY(window.menuItem("mnuEditTransposeUp")->isVisible());
    QVERIFY(!window.menuItem("mnuToolsSongRandom")->isEnabled());
    QCOMPARE(window.menuItem("mnuToolsInit")->text(), QStringLiteral("Initialize Pattern"));
    QVERIFY(kelmoraPanel->control(Control::knobSprite, 0)->isEnabled());
}

// Each randomizer shortcut calls its command once on the edited module, and does nothing while
// song mode disables its menu item.
void KelmoraMasterTest::shortcutsRunTheirCommands() {
    Started s;
    s.showActive();
    s.core.session.editSel = 1;

    const struct {
        Qt::Key key;
        const char* call;
    } randomizers[] = {{Qt::Key_W, "randPitch"},
                       {Qt::Key_E, "RandNote"},
                       {Qt::Key_R, "randoctave"},
                       {Qt::Key_T, "randAccent"}};
    for (const auto& row : randomizers) {
        s.test.log.clear();
        QTest::keyClick(&s.window, row.key, Qt::ControlModifier);
        QCOMPARE(s.test.log.named(row.call).size(), std::size_t{1});
    }

    // Disabled in song mode, so are their keys.
    s.window.setModeMenus(true);
    s.test.log.clear();
    QTest::keyClick(&s.window, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(s.test.log.named("randPitch").empty());
    s.window.setModeMenus(false);

    // Clean document: Open and Exit run without the save question.
    s.core.session.bDirty = false;
    QTest::keyClick(&s.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(s.dialogs.openRequests.size(), std::size_t{1});
    QTest::keyClick(&s.window, Qt::Key_S, Qt::ControlModifier);
    // No names are queued, so the Save dialog is cancelled and the document stays untitled.
    QCOMPARE(s.dialogs.saveRequests.size(), std::size_t{1});  // untitled: asks for a name
    s.core.session.fileName = (s.test.folder.path() / "named.kmp").string();
    QTest::keyClick(&s.window, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(s.dialogs.saveRequests.size(), std::size_t{2});  // Save As asks even when named

    // F1 opens the help window as a child of the main window.
    QTest::keyClick(&s.window, Qt::Key_F1);
    auto* help = s.window.findChild<HelpWindow*>();
    QVERIFY(help != nullptr && help->isVisible());
    help->close();

    // The window is activated again after the help window closed, so Ctrl+X reaches it.
    s.showActive();
    s.core.session.bDirty = false;
    QTest::keyClick(&s.window, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!s.window.isVisible());
}

// The status bar item hides and shows the bar and sets statusBarOn, but nothing is written until
// the window closes. An odd number of toggles leaves it off, and a second start from the same
// folder reads it back that way.
void KelmoraMasterTest::statusBarTogglesAndPersists() {
    kelmora::test::TempFolder settings;
    {
        Started s(settings.path());
        QVERIFY(!s.kelmoraStatus()->isHidden());  // first start: no configuration yet
        QAction* mnuStatusBarEnable = s.item("mnuStatusBarEnable");
        QVERIFY(mnuStatusBarEnable->isChecked());

        mnuStatusBarEnable->trigger();
        QVERIFY(s.kelmoraStatus()->isHidden());
        QVERIFY(!mnuStatusBarEnable->isChecked());
        QCOMPARE(s.core.session.midiConfig.statusBarOn, kelmora::kFalse);
        // Toggling alone writes no file into the settings folder.
        QVERIFY(fs::is_empty(settings.path()));  // the setting waits for the next save

        mnuStatusBarEnable->trigger();
        QVERIFY(!s.kelmoraStatus()->isHidden());
        QCOMPARE(s.core.session.midiConfig.statusBarOn, kelmora::kTrue);
        mnuStatusBarEnable->trigger();

        s.window.show();
        QVERIFY(s.window.close());
    }
    // Closing writes both configuration files into the settings folder.
    QCOMPARE(fs::file_size(settings.path() / "kelmora.cfg"), std::uintmax_t{518});
    const std::string labels = readFile(settings.path() / "labels.cfg");
    QCOMPARE(std::count(labels.begin(), labels.end(), '\n'), std::ptrdiff_t{20});

    Started again(settings.path());
    QVERIFY(again.kelmoraStatus()->isHidden());
    QVERIFY(!again.item("mnuStatusBarEnable")->isChecked());
}

// Cancel at the save question refuses the close. Playback, MIDI ports and the engine link stay as
// they were, and nothing is logged.
void KelmoraMasterTest::closeCancelKeepsRunning() {
    Started s;
    s.window.show();
    s.core.session.bDirty = true;
    s.core.session.bPlaying = true;
    s.dialogs.saveAnswers = {kelmora::SaveAnswer::Cancel};

    QVERIFY(!s.window.close());
    QVERIFY(s.window.isVisible());
    QVERIFY(s.window.centralWidget()->isVisible());
    QCOMPARE(s.dialogs.questions.size(), std::size_t{1});
    QVERIFY(s.test.log.calls().empty());  // still playing, ports open, engine linked
    QVERIFY(s.test.engine.messageSink != nullptr);
}

// After No, the close stops playback, then closes the MIDI port, then unlinks the engine, and
// writes kelmora.cfg.
void KelmoraMasterTest::closeStopsPlayingThenUnloads() {
    Started s;
    s.window.show();
    s.core.session.bDirty = true;
    s.core.session.bPlaying = true;
    s.dialogs.saveAnswers = {kelmora::SaveAnswer::No};

    QVERIFY(s.window.close());
    QVERIFY(s.window.centralWidget()->isHidden());
    const std::vector<std::string> calls = s.test.log.names();
    const auto at = [&](const char* name) {
        // A name that is not in the log gives calls.size(), so the checks below also fail when a
        // call is missing.
        return std::find(calls.begin(), calls.end(), name) - calls.begin();
    };
    // Stopped, ports closed, then the engine's notifications cut off.
    QVERIFY(at("playButton") < at("CloseMidiPort32"));
    QVERIFY(at("CloseMidiPort32") < at("SetKelmoraHwnd32"));
    // SetKelmoraHwnd32 was found, which the earlier comparison alone would not prove.
    QVERIFY(at("SetKelmoraHwnd32") < std::ssize(calls));
    QCOMPARE(s.test.engine.messageSink, nullptr);
    QVERIFY(fs::exists(s.test.folder.path() / "kelmora.cfg"));

    // Closed for good: no second question, no second unload.
    s.test.log.clear();
    // A second close must not ask again or repeat the unload.
    s.window.close();
    QCOMPARE(s.dialogs.questions.size(), std::size_t{1});
    QVERIFY(s.test.log.calls().empty());
}

// The configuration folder does not exist, so saving the configuration fails. The failure is
// written to std::cerr as a single line with the program prefix, and the window still closes.
void KelmoraMasterTest::saveFailureDoesNotStopClose() {
    Started s(fs::path("/nonexistent-kelmora-folder"));
    s.window.show();

    CaptureStderr err;
    QVERIFY(s.window.close());
    QVERIFY(s.window.isHidden());
    const std::string text = err.text();
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t{1});
    QVERIFY(text.starts_with("kelmora: "));
}

// The help page covers these topics, and closing the main window hides the help window too.
void KelmoraMasterTest::helpContentsShowsOwnPage() {
    Started s;
    s.item("mnuHelpContents")->trigger();
    auto* help = s.window.findChild<HelpWindow*>();
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    const QString page = help->findChild<QTextBrowser*>("helpText")->toPlainText();
    for (const char* topic : {"Keyboard", "Menus", "Files", "kelmora.cfg", ".kmp", "Page Up"}) {
        QVERIFY2(page.contains(QString::fromUtf8(topic)), topic);
    }
    s.window.close();
    QVERIFY(!help->isVisible());
}

// Ctrl+C in pattern mode copies module 0's current pattern 0 and enables Paste. Ctrl+V then writes
// that pattern into module 1's current pattern 4 and marks the document dirty.
void KelmoraMasterTest::copyAndPasteKeysCopyAPatternToAnotherModule() {
    Started s;
    s.showActive();
    kelmora::Session& session = s.core.session;
    QVERIFY(!s.item("mnuEditPaste")->isEnabled());
    session.perfRecord.m103[0].pattern[0].step[3].note = 9;
    session.perfRecord.m103[1].currPatt = 4;
    QTest::keyClick(&s.window, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(s.item("mnuEditPaste")->isEnabled());
    QCOMPARE(s.kelmoraStatus()->currentMessage(),
             QStringLiteral("COPY: Module 103A ( current pattern and knobs )."));
    session.editSel = 1;
    QTest::keyClick(&s.window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(session.perfRecord.m103[1].pattern[4].step[3].note, int16_t{9});
    QVERIFY(session.bDirty);
}

// Runs `act` on the modal bar-count dialog named `name` once it shows.
void whenDialogShows(KelmoraMaster& window, const char* name,
                     std::function<void(BarCountDialog&)> act) {
    // The dialog is modal, so trigger() returns only after it closes. A zero-delay timer queued
    // before the trigger runs inside the dialog's own event loop. name and act are copied into the
    // lambda, so name must point to a string that lives until the timer fires.
    QTimer::singleShot(0, &window, [&window, name, act] {
        auto* dialog = window.findChild<BarCountDialog*>(QString::fromUtf8(name));
        QVERIFY(dialog != nullptr && dialog->isVisible());
        act(*dialog);
    });
}

void KelmoraMasterTest::songDialogsActOnTheSong() {
    Started s;
    s.showActive();
    kelmora::Session& session = s.core.session;
    session.bSongMode = true;
    s.window.setModeMenus(true);
    // Tick 16 * 997 is bar 997 counted from 0; the dialog counts from 1 and shows it as bar 998.
    session.song.songTick = 16 * 997;
    session.song.songTable[0][998].patt = 6;
    whenDialogShows(s.window, "kelmoraPatternCopy", [&](BarCountDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Copy Pattern [103A]"));
        QCOMPARE(dialog.countBox()->text(), QStringLiteral("1"));
        QCOMPARE(dialog.startingBarLabel()->text(), QStringLiteral("[ Starting at Bar: 998  ]"));
        // Text that is not a number is rejected with a message, and the dialog stays open.
        dialog.countBox()->setText(QStringLiteral("nan"));
        dialog.actionButton()->click();
        QVERIFY(dialog.isVisible());
        dialog.countBox()->setText(QStringLiteral("5"));
        dialog.actionButton()->click();
        QVERIFY(!dialog.isVisible());
    });
    s.item("mnuEditCut")->trigger();
    QCOMPARE(s.dialogs.messages,
             std::vector<std::string>{"Enter the number of Bars to copy (1 to 1000)"});
    // Five bars from bar 998 are cut at the song's end, 1000, which leaves bars 998 to 1000: 3
    // bars.
    QCOMPARE(session.song.copyBars, 3);
    QCOMPARE(s.kelmoraStatus()->currentMessage(),
             QStringLiteral("SONG COPY: ( 103A Patterns ) from BAR  998 thru  1000 ."));

    session.song.songTick = 0;
    session.bDirty = false;
    // Every draw returns 0.99, so each randomized bar gets the same pattern and bank.
    session.randomNumbers.replaceWith([] { return 0.99F; });
    whenDialogShows(s.window, "kelmoraRandomPattern", [](BarCountDialog& dialog) {
        QCOMPARE(dialog.countBox()->text(), QStringLiteral("4"));
        QVERIFY(dialog.box(0)->isChecked() && !dialog.box(2)->isChecked());
        // Two bars from tick 0 cover bars 0 and 1, so bar 2 keeps bank 0.
        dialog.countBox()->setText(QStringLiteral("2"));
        dialog.actionButton()->click();
    });
    s.item("mnuToolsSongRandom")->trigger();
    QCOMPARE(session.song.songTable[0][1].patt, uint8_t{7});
    QCOMPARE(session.song.songTable[0][1].bank, uint8_t{3});
    QCOMPARE(session.song.songTable[0][2].bank, uint8_t{0});
    QVERIFY(session.bDirty);
}

// Paste in song mode needs a completed bar copy. A pattern copy or a cancelled copy dialog leaves
// it disabled, and a bar copy stays offered across a switch to pattern mode and back.
void KelmoraMasterTest::songPasteIsOfferedOnlyOnceBarsWereCopied() {
    Started s;
    s.showActive();
    kelmora::Session& session = s.core.session;
    // A pattern copy offers the pattern Paste, not the song's.
    s.item("mnuEditCut")->trigger();
    QVERIFY(s.item("mnuEditPaste")->isEnabled());
    session.bSongMode = true;
    s.window.setModeMenus(true);
    QVERIFY(!s.item("mnuEditPaste")->isEnabled());

    whenDialogShows(s.window, "kelmoraPatternCopy",
                    [](BarCountDialog& dialog) { dialog.cancelButton()->click(); });
    s.item("mnuEditCut")->trigger();
    QVERIFY(!s.item("mnuEditPaste")->isEnabled());

    whenDialogShows(s.window, "kelmoraPatternCopy",
                    [](BarCountDialog& dialog) { dialog.actionButton()->click(); });
    s.item("mnuEditCut")->trigger();
    QVERIFY(s.item("mnuEditPaste")->isEnabled());
    // Leaving and entering song mode again keeps it offered.
    session.bSongMode = false;
    s.window.setModeMenus(false);
    session.bSongMode = true;
    s.window.setModeMenus(true);
    QVERIFY(s.item("mnuEditPaste")->isEnabled());
}

enum class CopyMade { SongOk, SongCancel, Pattern };
enum class PasteTried { Pattern, Song, KnobsBeforeCopyKnobs, KnobsAfterCopyKnobs };

// Each row makes one kind of copy and then tries one kind of paste. A paste is offered only after
// its own copy, and it changes the document only then. Copy Knobs works in song mode whatever was
// copied before.
void KelmoraMasterTest::eachPasteIsOfferedAndActsOnlyAfterItsOwnCopy() {
    const struct {
        CopyMade copy;
        PasteTried paste;
        bool offered;  // and, when run, it changes the song or pattern and marks the document
    } rows[] = {
        {CopyMade::SongOk, PasteTried::Pattern, false},
        {CopyMade::SongCancel, PasteTried::Pattern, false},
        {CopyMade::Pattern, PasteTried::Pattern, true},
        {CopyMade::SongOk, PasteTried::Song, true},
        {CopyMade::SongCancel, PasteTried::Song, false},
        {CopyMade::Pattern, PasteTried::Song, false},
        {CopyMade::SongOk, PasteTried::KnobsBeforeCopyKnobs, false},
        {CopyMade::SongCancel, PasteTried::KnobsBeforeCopyKnobs, false},
        {CopyMade::Pattern, PasteTried::KnobsBeforeCopyKnobs, false},
        {CopyMade::SongOk, PasteTried::KnobsAfterCopyKnobs, true},
        {CopyMade::SongCancel, PasteTried::KnobsAfterCopyKnobs, true},
        {CopyMade::Pattern, PasteTried::KnobsAfterCopyKnobs, true},
    };
    for (const auto& row : rows) {
        const std::string where = "copy " + std::to_string(static_cast<int>(row.copy)) +
                                  ", paste " + std::to_string(static_cast<int>(row.paste));
        const char* w = where.c_str();
        Started s;
        s.showActive();
        kelmora::Session& session = s.core.session;
        kelmora::Pattern103& pattern = session.perfRecord.m103[0].pattern[0];
        pattern.step[3].note = 9;
        pattern.step[3].noteOn = kelmora::kTrue;
        pattern.loopPoint = 11;
        pattern.patch = 5;
        session.perfRecord.knobValue.fill(70);
        // The three values of bar 0's cell are what a song paste must put into bar 5.
        session.song.songTable[0][0] = {3, 1, 0};
        for (int k = 12; k < kelmora::kKnobs; ++k) {
            session.automation.knobAutomation.fillLane(k, 40);
            // The lanes from knob 12 on hold 40 in bar 0 and 90 at step 87, so a knob paste at bar
            // 5 shows as 40.
            session.automation.knobAutomation.fillLane(k, 90, 16);
        }
        const auto setMode = [&](bool song) {
            session.bSongMode = song;
            s.window.setModeMenus(song);
        };

        if (row.copy == CopyMade::Pattern) {
            s.item("mnuEditCut")->trigger();
        } else {
            setMode(true);
            const bool ok = row.copy == CopyMade::SongOk;
            whenDialogShows(s.window, "kelmoraPatternCopy", [ok](BarCountDialog& dialog) {
                (ok ? dialog.actionButton() : dialog.cancelButton())->click();
            });
            s.item("mnuEditCut")->trigger();
        }
        // Changed after the copy, so a pattern paste shows by bringing back 9.
        pattern.step[3].note = 2;  // what a pattern Paste would undo

        const kelmora::SongCell barBefore = session.song.songTable[0][5];
        QAction* paste = s.item("mnuEditPaste");
        if (row.paste == PasteTried::Pattern) {
            setMode(false);
        } else {
            setMode(true);
            // Tick 16 * 5 is the start of bar 5, where song and knob pastes land.
            session.song.songTick = 16 * 5;
        }
        if (row.paste == PasteTried::KnobsBeforeCopyKnobs ||
            row.paste == PasteTried::KnobsAfterCopyKnobs) {
            session.editSel = 2;
            paste = s.item("mnuEditPastePattern");
            if (row.paste == PasteTried::KnobsAfterCopyKnobs) {
                session.song.songTick = 0;
                // The knobs are copied at bar 0, and the position then returns to bar 5 for the
                // paste.
                s.item("mnuEditCopyPattern")->trigger();
                session.song.songTick = 16 * 5;
            }
        }
        session.bDirty = false;
        QVERIFY2(paste->isEnabled() == row.offered, w);
        // Triggered even when disabled: a disabled action does nothing, which the dirty check
        // confirms.
        paste->trigger();
        QVERIFY2(session.bDirty == row.offered, w);

        const bool patternPasted = row.paste == PasteTried::Pattern && row.offered;
        const bool barPasted = row.paste == PasteTried::Song && row.offered;
        const bool knobsPasted = row.paste == PasteTried::KnobsAfterCopyKnobs;
        QVERIFY2(pattern.step[3].note == (patternPasted ? 9 : 2), w);
        QVERIFY2(pattern.step[3].noteOn == kelmora::kTrue, w);
        QVERIFY2(pattern.loopPoint == 11 && pattern.patch == 5, w);
        QVERIFY2(
            session.song.songTable[0][5] == (barPasted ? kelmora::SongCell{3, 1, 0} : barBefore),
            w);
        for (int k = 12; k < kelmora::kKnobs; ++k) {
            // Step 16 * 5 + 7 lies inside bar 5, which the knob paste rewrites.
            QVERIFY2(session.automation.knobAutomation.at(16 * 5 + 7, k) == (knobsPasted ? 40 : 90),
                     w);
        }
    }
}

// The calculator opens with the session tempo. Text that is not a number leaves the last result,
// and OK closes the calculator and deletes it, since no child is found afterwards.
void KelmoraMasterTest::calculatorOpensAtTheTempo() {
    Started s;
    s.showActive();
    s.core.session.perfRecord.tempo = 128;
    // The calculator is modal, so its checks run from a zero-delay timer inside its event loop.
    QTimer::singleShot(0, &s.window, [&s] {
        auto* calculator = s.window.findChild<CalculatorWindow*>();
        QVERIFY(calculator != nullptr);
        QCOMPARE(calculator->Text1->text(), QStringLiteral("128"));
        QCOMPARE(calculator->Text2->text(), QStringLiteral("16"));
        QCOMPARE(calculator->Label4->text(), QStringLiteral("1875"));
        QCOMPARE(calculator->Label7->text(), QStringLiteral("0"));
        calculator->Text4->setText(QStringLiteral("120"));
        calculator->Command2->click();
        QCOMPARE(calculator->Label7->text(), QStringLiteral("- 1.12"));
        calculator->Text2->setText(QStringLiteral("abc"));
        calculator->Command1->click();
        QCOMPARE(calculator->Label4->text(), QStringLiteral("1875"));
        calculator->cmdOK->click();
    });
    s.item("mnuToolsCalc")->trigger();
    QVERIFY(s.window.findChild<CalculatorWindow*>() == nullptr);
}

// Creates the Qt application and runs every private slot of KelmoraMasterTest as a test.
QTEST_MAIN(KelmoraMasterTest)
#include "kelmora_master_test.moc"
