#include "kelmora_master.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "app/panel_stand_in.h"
#include "core/defaults.h"
#include "help_window.h"
#include "kelmora_panel.h"
#include "panel_control.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace fs = std::filesystem;
using kelmora::test::ScriptedDialogs;
using kelmora::test::TestCore;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The real main window over a fresh test session after the window's load and the core's
// start-up, its configuration in `folder` (by default the test's own empty folder), a plain
// widget standing in for the panel.
struct Started {
    explicit Started(const std::optional<fs::path>& folder = std::nullopt)
        : core{*test.session, test.engine,    test.panel,
               window,        test.pump,      test.midiIn,
               test.midiOut,  test.midiSetup, folder.value_or(test.folder.path())} {
        window.setCore(core);
        window.setCentralWidget(new QWidget);
        window.MDIForm_Load();
        kelmora::loadPanel(core);
        test.log.clear();
    }

    QAction* item(const char* name) { return window.menuItem(name); }
    QStatusBar* kelmoraStatus() { return window.findChild<QStatusBar*>("KelmoraStatus"); }
    void showActive() {
        window.show();
        window.activateWindow();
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
    CaptureStderr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CaptureStderr() { std::cerr.rdbuf(old_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

// The menu items that are not visible, not enabled, and the captions that a state must show.
struct MenuStates {
    std::set<std::string> hidden;
    std::set<std::string> disabled;
    std::vector<std::pair<std::string, QString>> captions;
};

void checkMenus(KelmoraMaster& window, const MenuStates& expected) {
    int items = 0;
    for (QAction* menuTitle : window.menuBar()->actions()) {
        for (QAction* action : menuTitle->menu()->actions()) {
            const std::string name = action->objectName().toStdString();
            const bool visible = !expected.hidden.contains(name);
            QVERIFY2(action->isVisible() == visible, name.c_str());
            // A hidden action is never enabled in Qt; it gets its own state back when shown.
            QVERIFY2(action->isEnabled() == (visible && !expected.disabled.contains(name)),
                     name.c_str());
            ++items;
        }
    }
    QCOMPARE(items, 13 + 16 + 14 + 8 + 3);
    for (const auto& [name, caption] : expected.captions) {
        QCOMPARE(window.menuItem(name.c_str())->text(), caption);
    }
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
};

void KelmoraMasterTest::loadLinksEngineAndNamesUntitledDocument() {
    TestCore test;
    ScriptedDialogs dialogs;
    kelmora::Core core{*test.session, test.engine,  test.panel,     test.mainWindow,   test.pump,
                       test.midiIn,   test.midiOut, test.midiSetup, test.folder.path()};
    {
        KelmoraMaster window(dialogs);
        window.setCore(core);
        window.MDIForm_Load();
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

void KelmoraMasterTest::menuStatesAtStartInSongModeAndBack() {
    Started s;
    const std::set<std::string> songOnly = {"mnuEditCopyPattern", "mnuEditPastePattern"};
    const MenuStates start{
        .hidden = {"mnuEditCopyPattern", "mnuEditPastePattern", "mnuToolsInitBarfromPatt",
                   "mnuToolsInitSongfromPatt"},
        .disabled = {"mnuEditPaste", "mnuEditCopyPattern", "mnuEditPastePattern",
                     "mnuToolsSongRandom"},
        .captions = {{"mnuEditCut", "&Copy"},
                     {"mnuEditPaste", "&Paste"},
                     {"mnuToolsInit", "Intialize Pattern"}},
    };
    checkMenus(s.window, start);

    s.core.session.song.bCopyFull = true;
    s.window.statusSongMode = "Copied 4 bars";
    s.window.setModeMenus(true);
    checkMenus(s.window,
               {.hidden = {"mnuEditTransposeDown", "mnuEditTransposeUp", "mnuEditSep2",
                           "mnuEditMoveLeft", "mnuEditMoveRight", "mnuEditSep3"},
                .disabled = {"mnuPatchDec", "mnuPatchInc", "mnuToolsRNotes", "mnuToolsRandRest",
                             "mnuToolsROctave", "mnuToolsRAccents", "mnuToolsClear"},
                .captions = {{"mnuEditCut", "Copy Pattern"},
                             {"mnuEditPaste", "Paste Pattern"},
                             {"mnuToolsInit", "Initialize Song"}}});
    QCOMPARE(s.kelmoraStatus()->currentMessage(), QStringLiteral("Copied 4 bars"));

    // Paste follows the pattern copy buffer in pattern mode.
    s.core.session.bClipEmpty = false;
    s.window.statusPattMode = "103A pattern copied";
    s.window.setModeMenus(false);
    checkMenus(s.window,
               {.hidden = {"mnuEditCopyPattern", "mnuEditPastePattern", "mnuToolsInitBarfromPatt",
                           "mnuToolsInitSongfromPatt"},
                .disabled = {"mnuEditCopyPattern", "mnuEditPastePattern", "mnuToolsSongRandom"},
                .captions = {{"mnuEditCut", "Copy"},
                             {"mnuEditPaste", "Paste"},
                             {"mnuToolsInit", "Initialize Pattern"}}});
    QCOMPARE(s.kelmoraStatus()->currentMessage(), QStringLiteral("103A pattern copied"));

    s.core.session.song.bCopyFull = false;
    s.window.setModeMenus(true);
    QVERIFY(!s.item("mnuEditPaste")->isEnabled());
}

void KelmoraMasterTest::panelModeSwitchChangesTheMenus() {
    using kelmora::Control;
    TestCore test;
    ScriptedDialogs dialogs;
    KelmoraMaster window{dialogs};
    KelmoraPanel* kelmoraPanel = KelmoraPanel::createIn(window);
    PanelStandIn panel{*kelmoraPanel, *test.session, test.engine, test.pump};
    kelmora::Core core{*test.session, test.engine,    panel,
                       window,        test.pump,      test.midiIn,
                       test.midiOut,  test.midiSetup, test.folder.path()};
    kelmora::test::ManualStopWatch watch;
    window.setCore(core);
    panel.setCore(core, watch);
    panel.setNavWatch(watch);
    window.MDIForm_Load();
    kelmoraPanel->GraphicModeAdjust();
    kelmoraPanel->loadKnobs(panel);
    kelmora::loadPanel(core);
    window.show();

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

    s.core.session.bDirty = false;
    QTest::keyClick(&s.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(s.dialogs.openRequests.size(), std::size_t{1});
    QTest::keyClick(&s.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(s.dialogs.saveRequests.size(), std::size_t{1});  // untitled: asks for a name
    s.core.session.fileName = (s.test.folder.path() / "named.kmp").string();
    QTest::keyClick(&s.window, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(s.dialogs.saveRequests.size(), std::size_t{2});  // Save As asks even when named

    QTest::keyClick(&s.window, Qt::Key_F1);
    auto* help = s.window.findChild<HelpWindow*>();
    QVERIFY(help != nullptr && help->isVisible());
    help->close();

    s.showActive();
    s.core.session.bDirty = false;
    QTest::keyClick(&s.window, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!s.window.isVisible());
}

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
        QVERIFY(fs::is_empty(settings.path()));  // the setting waits for the next save

        mnuStatusBarEnable->trigger();
        QVERIFY(!s.kelmoraStatus()->isHidden());
        QCOMPARE(s.core.session.midiConfig.statusBarOn, kelmora::kTrue);
        mnuStatusBarEnable->trigger();

        s.window.show();
        QVERIFY(s.window.close());
    }
    QCOMPARE(fs::file_size(settings.path() / "kelmora.cfg"), std::uintmax_t{518});
    const std::string labels = readFile(settings.path() / "labels.cfg");
    QCOMPARE(std::count(labels.begin(), labels.end(), '\n'), std::ptrdiff_t{20});

    Started again(settings.path());
    QVERIFY(again.kelmoraStatus()->isHidden());
    QVERIFY(!again.item("mnuStatusBarEnable")->isChecked());
}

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
        return std::find(calls.begin(), calls.end(), name) - calls.begin();
    };
    // Stopped, ports closed, then the engine's notifications cut off.
    QVERIFY(at("playButton") < at("CloseMidiPort32"));
    QVERIFY(at("CloseMidiPort32") < at("SetKelmoraHwnd32"));
    QVERIFY(at("SetKelmoraHwnd32") < std::ssize(calls));
    QCOMPARE(s.test.engine.messageSink, nullptr);
    QVERIFY(fs::exists(s.test.folder.path() / "kelmora.cfg"));

    // Closed for good: no second question, no second unload.
    s.test.log.clear();
    s.window.close();
    QCOMPARE(s.dialogs.questions.size(), std::size_t{1});
    QVERIFY(s.test.log.calls().empty());
}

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

QTEST_MAIN(KelmoraMasterTest)
#include "kelmora_master_test.moc"
