#include "startup.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/config_files.h"
#include "core/defaults.h"
#include "core/pattern_file.h"
#include "file_names.h"
#include "panel_window.h"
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

// What the user sees of start-up at one point.
struct Look {
    std::string at;
    bool windowShown;
    bool windowBusy;  // the hourglass pointer
    bool splashShown;
    bool splashBusy;
    bool panelShown;
    bool operator==(const Look&) const = default;
};

std::string describe(const Look& l) {
    return l.at + ": window " + (l.windowShown ? "shown" : "hidden") +
           (l.windowBusy ? " busy" : "") + ", splash " + (l.splashShown ? "shown" : "hidden") +
           (l.splashBusy ? " busy" : "") + ", panel " + (l.panelShown ? "shown" : "hidden");
}

Look lookAt(KelmoraMaster& window, const std::string& at) {
    const auto* splash = window.findChild<AboutWindow*>();
    return {at,
            window.isVisible(),
            window.cursor().shape() == Qt::WaitCursor,
            splash != nullptr && splash->isVisible(),
            splash != nullptr && splash->cursor().shape() == Qt::WaitCursor,
            !window.centralWidget()->isHidden()};
}

// True when both calls were made, the first one before the second.
bool before(const std::vector<std::string>& calls, const char* first, const char* second) {
    const auto at = [&calls](const char* name) { return std::ranges::find(calls, name); };
    return at(second) != calls.end() && at(first) < at(second);
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void runsInOrderAndEndsUntitled();
    void opensWhatTheCommandLineNames();
    void aCloseDuringStartUpWaitsForItsEnd();
    void keysDuringStartUpRunNoCommand();
    void spaceDuringStartUpStartsNothing();
};

void StartupTest::runsInOrderAndEndsUntitled() {
    Parts p;
    p.test.session->song.exportBars = 3;
    p.test.session->song.copyBars = 9;

    std::vector<Look> looks;
    int yields = 0;
    p.test.pump.onYield = [&] {
        looks.push_back(lookAt(p.window, "yield " + std::to_string(++yields)));
    };
    p.test.log.onAdd = [&](const kelmora::test::Call& call) {
        if (call.name == "OpenMidiPort32")
            looks.push_back(lookAt(p.window, "the output port opens"));
    };
    Main(
        p.core, p.window, [&] { looks.push_back(lookAt(p.window, "the panel's set-up")); }, "");
    p.test.pump.onYield = nullptr;
    p.test.log.onAdd = nullptr;
    looks.push_back(lookAt(p.window, "the end"));

    // The hourglass from the window's load to the end, the splash from its showing to the end,
    // and the panel hidden while it is set up and its data loaded.
    const std::vector<Look> expected = {
        {"yield 1", false, true, false, false, false},
        {"yield 2", true, true, false, false, false},
        {"yield 3", true, true, true, false, false},
        {"the panel's set-up", true, true, true, true, false},
        {"yield 4", true, true, true, true, true},
        {"the output port opens", true, true, true, true, true},
        {"the end", true, false, false, false, true},
    };
    QCOMPARE(looks.size(), expected.size());
    for (std::size_t i = 0; i < looks.size(); ++i) {
        QVERIFY2(looks[i] == expected[i], describe(looks[i]).c_str());
    }

    const std::vector<std::string> calls = p.test.log.names();
    QCOMPARE(calls.front(), std::string("StopKelmoraTimer32"));  // before the window loads
    QVERIFY(before(calls, "SetKelmoraHwnd32", "Set103Chan32"));
    QVERIFY(before(calls, "Set103Chan32", "clearList"));  // data, then devices
    QVERIFY(before(calls, "clearList", "OpenMidiPort32"));
    QCOMPARE(calls.back(), std::string("StopPlay"));  // the ports' set-up ends it

    QCOMPARE(p.test.engine.messageSink, static_cast<kelmora::EngineMessageSink*>(&p.window));
    QCOMPARE(p.test.session->song.exportBars, 16);
    QCOMPARE(p.test.session->song.copyBars, 1);
    QVERIFY(p.window.findChild<AboutWindow*>() == nullptr);  // the splash is gone, not hidden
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

void StartupTest::aCloseDuringStartUpWaitsForItsEnd() {
    Parts p;
    const fs::path config = p.test.folder.path() / kelmora::kConfigFileName;
    // The user closes the window at every point where start-up lets events run.
    p.test.pump.onYield = [&p] { p.window.close(); };
    Main(
        p.core, p.window, [] {}, "");
    p.test.pump.onYield = nullptr;
    // Nothing was saved over the configuration before it was even read.
    QVERIFY(!fs::exists(config));
    QVERIFY(p.window.isVisible());

    // Once the event loop runs, the close goes ahead.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!p.window.isVisible());
    QVERIFY(fs::exists(config));
}

void StartupTest::keysDuringStartUpRunNoCommand() {
    Parts p;
    // Ctrl+O at every point where start-up lets events run: an open there would be undone by
    // the defaults loaded after it, under the opened file's name.
    p.test.pump.onYield = [&p] { QTest::keyClick(&p.window, Qt::Key_O, Qt::ControlModifier); };
    Main(
        p.core, p.window, [] {}, "");
    p.test.pump.onYield = nullptr;
    QVERIFY(p.dialogs.openRequests.empty());

    // Afterwards the same key opens the file dialog.
    QTest::keyClick(&p.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(p.dialogs.openRequests.size(), std::size_t{1});
    p.window.close();
}

void StartupTest::spaceDuringStartUpStartsNothing() {
    kelmora::test::PanelParts p;
    const kelmora::Session& s = *p.test.session;
    const auto space = [&p] {
        QWidget* focus = p.window.focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &p.window, Qt::Key_Space);
    };
    // Space at every point where start-up lets events run: a run started there would be
    // stopped again by the ports' set-up.
    p.test.pump.onYield = space;
    Main(
        p.core, p.window, [&p] { p.setUpPanel(); }, "");
    p.test.pump.onYield = nullptr;
    QVERIFY(!s.bPlaying);
    QVERIFY(p.test.log.named("StartKelmoraTimer32").empty());

    // Afterwards Space starts playback.
    space();
    QVERIFY(s.bPlaying);
    space();
    QVERIFY(!s.bPlaying);
    p.window.close();
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
