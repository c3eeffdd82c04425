#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "core/defaults.h"
#include "kelmora_master.h"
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
        file.setTrack(1, kelmora::test::trackData(100, {{64, 14, 20}}));
        const fs::path path = test.folder.path() / "acid.rbs";
        file.write(path);
        dialogs.openNames = {path.string()};
        window.menuItem("mnuFileRebirthImport")->trigger();
        QCOMPARE(test.session->perfRecord.tempo, int16_t{100});
        const kelmora::SongCell& bar2 = test.session->song.songTable[1][2];
        QCOMPARE(bar2.bank, uint8_t{2});
        QCOMPARE(bar2.patt, uint8_t{4});
        QVERIFY(window.findChild<QDialog*>("Error") == nullptr);
    }

    // A damaged file shows the small modeless window; OK closes it.
    void damagedFileThroughThePatternMenu() {
        const fs::path path = test.folder.path() / "short.rbs";
        std::ofstream(path) << "not a song";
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
        QTRY_VERIFY(window.findChild<QDialog*>("Error") == nullptr);
    }

private:
    kelmora::test::TestCore test;
    kelmora::test::ScriptedDialogs dialogs;
    KelmoraMaster window{dialogs};
    kelmora::Core core{*test.session, test.engine,    test.panel,
                       window,        test.pump,      test.midiIn,
                       test.midiOut,  test.midiSetup, test.folder.path()};
};

QTEST_MAIN(RebirthImportMenuTest)
#include "rebirth_import_menu_test.moc"
