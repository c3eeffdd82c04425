/*
 * Drives a shown, active panel window with simulated key events and checks what each key changes
 * in the session: pattern and bank selection, tempo, play state, patch and dirty flag, and the
 * panel's held-modifier state. Each test builds its own Window, waits until it is active, then
 * sends keys to whichever widget has focus, so the events follow the same path as a real keypress.
 * Menus are covered too: a menu closed with Escape must not swallow Space, and Ctrl shortcuts must
 * still reach the menu.
 */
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
    // Falls back to the window itself when no child widget has focus, so every key event has a
    // target.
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
    void patchKeysMarkTheDocumentChangedOnlyWhenThePatchChanges();
    void plusRaisesTheTempoWithOrWithoutShift();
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
    // E acts on the second module, m103[1], in the same way that 3 acted on the first.
    QCOMPARE(int{w.s().perfRecord.m103[1].currPatt}, 2);
    const int tempo = w.s().perfRecord.tempo;
    // The tempo is compared with its value just before the key, so the check does not depend on
    // the starting tempo.
    QTest::keyClick(w.focus(), Qt::Key_BracketRight);
    QCOMPARE(int{w.s().perfRecord.tempo}, tempo + 10);
}

void PanelKeyboardWindowTest::spaceStartsAndStopsAfterAMenuClosedWithEscape() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    auto* fileMenu = w.window.findChild<QMenu*>("mnuFile");
    QVERIFY(fileMenu != nullptr);
    // The menu is opened through the menu bar's active action and then closed with Escape, which
    // is the case where Space must still reach the panel.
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
    // Ctrl+O goes to the menu's open action, and the test dialogs record it as one open request.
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
    // The last argument marks this release as auto-repeated, so the panel must ignore it and keep
    // barJumpExtra at 7 until the real release.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, QString(), true);
    QApplication::sendEvent(w.focus(), &repeated);
    QCOMPARE(w.s().song.barJumpExtra, 7);
    QTest::keyRelease(w.focus(), Qt::Key_Shift);
    QCOMPARE(w.s().song.barJumpExtra, 0);
}

void PanelKeyboardWindowTest::patchKeysMarkTheDocumentChangedOnlyWhenThePatchChanges() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    kelmora::Session& s = w.s();
    const int16_t& patch = s.perfRecord.m103[0].pattern[0].patch;
    // The rows run in order against one session, so the patch carries over from row to row: '
    // raises it to 0, ; lowers it to -1, and the remaining rows expect it to stay at -1 with
    // bDirty left false.
    const struct {
        const char* row;
        bool songMode;
        int16_t editSel;
        Qt::Key key;
        int patchAfter;
        bool dirty;
    } rows[] = {
        {"103A, ' raises NONE to 0", false, 0, Qt::Key_Apostrophe, 0, true},
        {"103A, ; lowers", false, 0, Qt::Key_Semicolon, -1, true},
        {"the 109 has no patch", false, 2, Qt::Key_Apostrophe, -1, false},
        {"song mode, '", true, 0, Qt::Key_Apostrophe, -1, false},
        {"song mode, ;", true, 0, Qt::Key_Semicolon, -1, false},
    };
    for (const auto& row : rows) {
        // Return toggles song mode, so it is pressed only when the current mode differs from the
        // row's mode.
        if (s.bSongMode != row.songMode) QTest::keyClick(w.focus(), Qt::Key_Return);
        s.editSel = row.editSel;
        s.bDirty = false;
        QTest::keyClick(w.focus(), row.key);
        QVERIFY2(s.bDirty == row.dirty, row.row);
        QVERIFY2(patch == row.patchAfter, row.row);
    }
}

void PanelKeyboardWindowTest::plusRaisesTheTempoWithOrWithoutShift() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    int16_t& tempo = w.s().perfRecord.tempo;
    // Starting from 120, each of =, Shift+Plus and keypad Plus is expected to add exactly one.
    tempo = 120;
    QTest::keyClick(w.focus(), Qt::Key_Equal);
    QCOMPARE(int{tempo}, 121);
    QTest::keyClick(w.focus(), Qt::Key_Plus, Qt::ShiftModifier);
    QCOMPARE(int{tempo}, 122);
    QTest::keyClick(w.focus(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(int{tempo}, 123);
}

QTEST_MAIN(PanelKeyboardWindowTest)
#include "panel_keyboard_window_test.moc"
