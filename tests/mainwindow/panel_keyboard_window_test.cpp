#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "panel_window.h"

namespace {

// Shown and active.
struct Window : kelmora::test::PanelWindow {
    Window() { window.activateWindow(); }
    kelmora::Session& s() { return *test.session; }
    QWidget* focus() { return window.focusWidget() != nullptr ? window.focusWidget() : &window; }
};

}  // namespace

class PanelKeyboardWindowTest : public QObject {
    Q_OBJECT

private slots:
    void keysReachThePanelByTheKeyTheyArePressedWith();
    void spaceStartsAndStopsAfterAMenuClosedWithEscape();
    void menuShortcutsStillRun();
    void autoRepeatedReleasesAreIgnored();
};

void PanelKeyboardWindowTest::keysReachThePanelByTheKeyTheyArePressedWith() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    const kelmora::Module103& a = w.s().perfRecord.m103[0];
    QTest::keyClick(w.focus(), Qt::Key_3);
    QCOMPARE(int{a.currPatt}, 2);
    // Qt names the key with Shift held by its character.
    QTest::keyClick(w.focus(), Qt::Key_NumberSign, Qt::ShiftModifier);
    QCOMPARE(int{a.currBank}, 2);
    // With the focus on the window itself rather than the panel.
    w.window.setFocus();
    QTest::keyClick(w.focus(), Qt::Key_E);
    QCOMPARE(int{w.s().perfRecord.m103[1].currPatt}, 2);
    const int tempo = w.s().perfRecord.tempo;
    QTest::keyClick(w.focus(), Qt::Key_BracketRight);
    QCOMPARE(int{w.s().perfRecord.tempo}, tempo + 10);
}

void PanelKeyboardWindowTest::spaceStartsAndStopsAfterAMenuClosedWithEscape() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    auto* fileMenu = w.window.findChild<QMenu*>("mnuFile");
    QVERIFY(fileMenu != nullptr);
    w.window.menuBar()->setActiveAction(fileMenu->menuAction());
    QTRY_VERIFY(fileMenu->isVisible());
    QTest::keyClick(fileMenu, Qt::Key_Escape);
    QTRY_VERIFY(!fileMenu->isVisible());

    QTest::keyClick(w.focus(), Qt::Key_Space);
    QVERIFY(w.s().bPlaying);
    QVERIFY(!fileMenu->isVisible());
    QCOMPARE(w.focus(), w.kelmoraPanel);
    QTest::keyClick(w.focus(), Qt::Key_Space);
    QVERIFY(!w.s().bPlaying);
}

void PanelKeyboardWindowTest::menuShortcutsStillRun() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.s().bDirty = false;
    QTest::keyClick(w.focus(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.dialogs.openRequests.size(), std::size_t{1});
    // Ctrl held: the key is the menu's, and the panel's Ctrl mode is on until the release.
    QTest::keyPress(w.focus(), Qt::Key_Control);
    QVERIFY(w.panel.bStepInc);
    QTest::keyRelease(w.focus(), Qt::Key_Control);
    QVERIFY(!w.panel.bStepInc);
}

void PanelKeyboardWindowTest::autoRepeatedReleasesAreIgnored() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTest::keyPress(w.focus(), Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(w.s().song.barJumpExtra, 7);
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, QString(), true);
    QApplication::sendEvent(w.focus(), &repeated);
    QCOMPARE(w.s().song.barJumpExtra, 7);
    QTest::keyRelease(w.focus(), Qt::Key_Shift);
    QCOMPARE(w.s().song.barJumpExtra, 0);
}

QTEST_MAIN(PanelKeyboardWindowTest)
#include "panel_keyboard_window_test.moc"
