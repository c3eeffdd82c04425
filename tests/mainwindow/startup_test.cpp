#include "startup.h"

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/defaults.h"
#include "core/pattern_file.h"
#include "file_names.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace fs = std::filesystem;
using kelmora::test::TestCore;

namespace {

// The parts as the program builds them, over a fresh test session.
struct Parts {
    Parts()
        : core{*test.session, test.engine,    test.panel,        window, test.pump, test.midiIn,
               test.midiOut,  test.midiSetup, test.folder.path()} {
        window.setCore(core);
        window.setCentralWidget(new QWidget);
    }

    TestCore test;
    kelmora::test::ScriptedDialogs dialogs;
    KelmoraMaster window{dialogs};
    kelmora::Core core;
};

// A document whose tempo is 97.
void writeDocument(const fs::path& path) {
    TestCore other;
    kelmora::loadPanel(other.core);
    other.session->perfRecord.tempo = 97;
    QVERIFY(!kelmora::savePatternFile(other.core, path));
}

std::ptrdiff_t indexOf(const std::vector<std::string>& calls, const char* name) {
    return std::find(calls.begin(), calls.end(), name) - calls.begin();
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void runsInOrderAndEndsUntitled();
    void opensWhatTheCommandLineNames();
};

void StartupTest::runsInOrderAndEndsUntitled() {
    Parts p;
    p.test.session->song.exportBars = 3;
    p.test.session->song.copyBars = 9;

    bool panelHidden = false;
    Main(
        p.core, p.window, [&] { panelHidden = p.window.centralWidget()->isHidden(); }, "");
    QVERIFY(panelHidden);

    const std::vector<std::string> calls = p.test.log.names();
    QCOMPARE(calls.front(), std::string("StopKelmoraTimer32"));  // before the window loads
    QVERIFY(indexOf(calls, "SetKelmoraHwnd32") < indexOf(calls, "Set103Chan32"));
    QVERIFY(indexOf(calls, "Set103Chan32") < indexOf(calls, "clearList"));  // data, then devices
    QVERIFY(indexOf(calls, "clearList") < indexOf(calls, "OpenMidiPort32"));
    QCOMPARE(calls.back(), std::string("StopPlay"));  // the ports' set-up ends it

    QCOMPARE(p.test.engine.messageSink, static_cast<kelmora::EngineMessageSink*>(&p.window));
    QCOMPARE(p.test.session->song.exportBars, 16);
    QCOMPARE(p.test.session->song.copyBars, 1);
    QVERIFY(p.window.isVisible());
    QVERIFY(p.window.centralWidget()->isVisible());
    QVERIFY(p.window.findChild<AboutWindow*>() == nullptr);  // the splash is gone
    QCOMPARE(p.window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(p.test.session->fileName, std::string("untitled.kmp"));
    QVERIFY(!p.test.session->bDirty);
    QCOMPARE(p.window.windowTitle(), QStringLiteral("Kelmora 500Z [ untitled.kmp ]"));
    p.window.close();
}

void StartupTest::opensWhatTheCommandLineNames() {
    kelmora::test::TempFolder folder;
    const fs::path& f = folder.path();
    writeDocument(f / "acid.kmp");
    writeDocument(f / "my song.kmp");
    fs::create_directory(f / "folder.kmp");
    const fs::path previous = fs::current_path();
    fs::current_path(f);

    const struct {
        const char* row;
        std::vector<std::string> arguments;
        std::string fileName;  // the document after start-up
    } rows[] = {
        {"none", {}, "untitled.kmp"},
        {"empty", {""}, "untitled.kmp"},
        {"a folder", {(f / "folder.kmp").string()}, "untitled.kmp"},
        {"a missing file", {(f / "missing.kmp").string()}, "untitled.kmp"},
        {"quoted", {"\"" + (f / "acid.kmp").string() + "\""}, "untitled.kmp"},
        {"an existing file", {(f / "acid.kmp").string()}, (f / "acid.kmp").string()},
        {"split at its blank", {(f / "my").string(), "song.kmp"}, (f / "my song.kmp").string()},
        {"a relative name", {"acid.kmp"}, "acid.kmp"},
    };
    for (const auto& row : rows) {
        Parts p;
        Main(
            p.core, p.window, [] {}, kelmora::commandLineText(row.arguments));
        const bool opened = row.fileName != "untitled.kmp";
        QVERIFY2(p.test.session->fileName == row.fileName, row.row);
        QVERIFY2(p.test.session->perfRecord.tempo == (opened ? 97 : 140), row.row);
        QVERIFY2(!p.test.session->bDirty, row.row);
        const QString shown = QString::fromStdString(kelmora::extractFileName(row.fileName));
        QCOMPARE(p.window.windowTitle(), QStringLiteral("Kelmora 500Z [ %1 ]").arg(shown));
        QVERIFY2(std::ranges::count(p.dialogs.messages, kelmora::kFileOpenError) == 0, row.row);
        p.window.close();
    }
    fs::current_path(previous);
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
