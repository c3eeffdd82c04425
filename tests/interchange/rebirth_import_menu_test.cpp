/*
 * Tests the ReBirth import items of the main window's File menu, using scripted file-open dialogs,
 * and checks the session, the engine call log and the error window. initTestCase connects the
 * window to the core and loads it before any slot runs, so the first and third slots share one
 * window and session. The song-mode slot builds its own PanelWindow. Each import reads the path
 * placed in openNames before its menu item is triggered.
 */
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "core/defaults.h"
#include "kelmora_master.h"
#include "panel_window.h"
#include "rebirth_file_builder.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace fs = std::filesystem;

// The two File menu imports on the real main window.
class RebirthImportMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        window.setCore(core);
        window.MDIForm_Load();
        kelmora::loadPanel(core);
    }

    void songImportThroughTheMenu() {
        kelmora::test::RebirthFileBuilder file;
        file.setTempoMicros(600000);  // 100 BPM
        // Controller 14 is a pattern change. Tick 64 falls in bar 2 at 32 ticks a bar, and pattern
        // 20 is bank 2 pattern 4, since 20 = 2·8 + 4.
        file.setTrack(1, kelmora::test::trackData(100, {{64, 14, 20}}));
        const fs::path path = test.folder.path() / "acid.rbs";
        file.write(path);
        // The scripted open dialog answers the menu's file request with this path.
        dialogs.openNames = {path.string()};
        window.menuItem("mnuFileRebirthImport")->trigger();
        QCOMPARE(test.session->perfRecord.tempo, int16_t{100});
        const kelmora::SongCell& bar2 = test.session->song.songTable[1][2];
        QCOMPARE(bar2.bank, uint8_t{2});
        QCOMPARE(bar2.patt, uint8_t{4});
        // No error window means the file decoded whole.
        QVERIFY(window.findChild<QDialog*>("Error") == nullptr);
    }

    // On the real panel: Enter into song mode, import the song, Enter back to pattern mode and
    // again into song mode; both modes play the imported patterns.
    void aSongModeImportOutlivesTheModeSwitch() {
        kelmora::test::PanelWindow w;
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        kelmora::Session& s = *w.test.session;
        // Return on the focused widget, or on the window when nothing has focus, switches between
        // song and pattern mode.
        const auto enter = [&] {
            QWidget* focus = w.window.focusWidget() != nullptr ? w.window.focusWidget() : &w.window;
            QTest::keyClick(focus, Qt::Key_Return);
        };
        enter();
        QVERIFY(s.bSongMode);

        kelmora::test::RebirthFileBuilder file;
        file.setStep(0, 0, 0, {7, 0, 2, 0});  // A1 of the top unit: a G with accent
        // Length 5 becomes loop point 4, the index of the last step played.
        file.setLength(0, 0, 5);
        file.setTrack(0, kelmora::test::trackData(100, {{0, 14, 0}}));
        const fs::path path = w.test.folder.path() / "groove.rbs";
        file.write(path);
        s.bDirty = false;
        w.dialogs.openNames = {path.string()};
        w.window.menuItem("mnuFileRebirthImport")->trigger();
        const kelmora::Pattern103& a1 = s.perfRecord.m103[0].pattern[0];
        QCOMPARE(int{a1.step[0].note}, 7);

        // Cleared so that only calls made by the switch to pattern mode are searched.
        w.test.log.clear();
        enter();
        QVERIFY(!s.bSongMode);
        QCOMPARE(int{a1.step[0].note}, 7);
        QCOMPARE(int{a1.loopPoint}, 4);
        // The engine holds the imported A1 when pattern mode begins.
        const auto loops = w.test.log.named("Set103Loop32");
        // Picks the Set103Loop32 call whose first three arguments are 0; its fourth must be the
        // imported loop point.
        const auto sent = std::find_if(loops.begin(), loops.end(), [](const auto& call) {
            return call.args[0] == 0 && call.args[1] == 0 && call.args[2] == 0;
        });
        QVERIFY(sent != loops.end());
        QCOMPARE(sent->args[3], 4);

        enter();
        QVERIFY(s.bSongMode);
        QCOMPARE(int{a1.step[0].note}, 7);
        // The edit snapshot taken on entering song mode holds the import too.
        QCOMPARE(int{s.editSnapshot.m103[0].pattern[0].step[0].note}, 7);
    }

    // A damaged file shows the small modeless window; OK closes it.
    void damagedFileThroughThePatternMenu() {
        const fs::path path = test.folder.path() / "short.rbs";
        // Text this short is no song, so decoding fails.
        std::ofstream(path) << "not a song";
        // Kept to show that a failed import leaves the session untouched.
        const int16_t tempo = test.session->perfRecord.tempo;
        dialogs.openNames = {path.string()};
        window.menuItem("mnuFileImportRebPatt")->trigger();
        auto* error = window.findChild<QDialog*>("Error");
        QVERIFY(error != nullptr);
        QVERIFY(error->isVisible());
        QVERIFY(!error->isModal());
        QCOMPARE(error->windowTitle(), QStringLiteral("KelMora Converter"));
        QCOMPARE(error->findChild<QLabel*>()->text(), QStringLiteral("Corrupt ReBirth file."));
        QCOMPARE(test.session->perfRecord.tempo, tempo);
        QTest::mouseClick(error->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        // Retried, as the closed window may go away only once the event loop runs.
        QTRY_VERIFY(window.findChild<QDialog*>("Error") == nullptr);
    }

private:
    // Declaration order is construction order: core refers to the parts of test and to window, so
    // it comes last.
    kelmora::test::TestCore test;
    kelmora::test::ScriptedDialogs dialogs;
    KelmoraMaster window{dialogs};
    kelmora::Core core{*test.session, test.engine,    test.panel,
                       window,        test.pump,      test.midiIn,
                       test.midiOut,  test.midiSetup, test.folder.path()};
};

QTEST_MAIN(RebirthImportMenuTest)
#include "rebirth_import_menu_test.moc"
