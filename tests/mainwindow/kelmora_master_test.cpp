#include "kelmora_master.h"

#include <QAction>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/defaults.h"
#include "test_core.h"

namespace fs = std::filesystem;
using kelmora::test::TestCore;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The real main window over a fresh test session after start-up, its configuration in
// `subfolder` of the test's empty folder.
struct Started {
    explicit Started(const fs::path& subfolder = {})
        : core{*test.session, test.engine, test.panel,
               window,        test.pump,   test.folder.path() / subfolder} {
        window.setCore(core);
        kelmora::loadPanel(core);
    }

    QAction* action(const char* name) { return window.findChild<QAction*>(name); }
    QStatusBar* kelmoraStatus() { return window.findChild<QStatusBar*>("KelmoraStatus"); }

    TestCore test;
    KelmoraMaster window;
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

}  // namespace

class KelmoraMasterTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartShowsStatusBarAndSavesAtClose();
    void statusBarMenuTogglesBarAndSetting();
    void saveFailureDoesNotStopClose();
};

void KelmoraMasterTest::firstStartShowsStatusBarAndSavesAtClose() {
    Started s;
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Kelmora 500Z"));
    QVERIFY(s.kelmoraStatus() != nullptr);
    QVERIFY(!s.kelmoraStatus()->isHidden());
    QVERIFY(s.action("mnuStatusBarEnable")->isChecked());
    QCOMPARE(s.core.session.midiConfig.statusBarOn, kelmora::kTrue);
    QVERIFY(!s.action("mnuEditPaste")->isEnabled());  // the copy buffer starts empty

    s.window.show();
    QVERIFY(s.window.close());

    const fs::path& folder = s.test.folder.path();
    QCOMPARE(fs::file_size(folder / "kelmora.cfg"), std::uintmax_t{518});
    const std::string labels = readFile(folder / "labels.cfg");
    std::size_t lines = 0;
    for (std::size_t at = labels.find("\r\n"); at != std::string::npos;
         at = labels.find("\r\n", at + 2)) {
        ++lines;
    }
    QCOMPARE(lines, std::size_t{20});
    QVERIFY(labels.ends_with("\r\n"));
}

void KelmoraMasterTest::statusBarMenuTogglesBarAndSetting() {
    Started s;
    QAction* mnuStatusBarEnable = s.action("mnuStatusBarEnable");

    mnuStatusBarEnable->trigger();
    QVERIFY(s.kelmoraStatus()->isHidden());
    QVERIFY(!mnuStatusBarEnable->isChecked());
    QCOMPARE(s.core.session.midiConfig.statusBarOn, kelmora::kFalse);
    QVERIFY(fs::is_empty(s.test.folder.path()));  // the setting waits for the next save

    mnuStatusBarEnable->trigger();
    QVERIFY(!s.kelmoraStatus()->isHidden());
    QVERIFY(mnuStatusBarEnable->isChecked());
    QCOMPARE(s.core.session.midiConfig.statusBarOn, kelmora::kTrue);
}

void KelmoraMasterTest::saveFailureDoesNotStopClose() {
    Started s("missing");
    s.window.show();

    CaptureStderr err;
    QVERIFY(s.window.close());
    QVERIFY(s.window.isHidden());
    const std::string text = err.text();
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t{1});
    QVERIFY(text.ends_with('\n'));
    QVERIFY(fs::is_empty(s.test.folder.path()));
}

QTEST_MAIN(KelmoraMasterTest)
#include "kelmora_master_test.moc"
