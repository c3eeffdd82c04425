/*
 * Qt tests that click real controls of a panel shown in a window over a fresh session. Each test
 * checks three results of one click: the frame the widget then shows, the engine call in the test
 * log, and the session fields it changed. Each test builds its own PanelInWindow, so no state
 * carries from one test to the next.
 */
#include <QMainWindow>
#include <QTest>

#include "kelmora_panel.h"
#include "panel/performance_panel.h"
#include "panel_control.h"
#include "panel_in_window.h"
#include "test_core.h"

using kelmora::Control;
using kelmora::test::Call;

namespace {

using PanelWindow = kelmora::test::PanelInWindow;

}  // namespace

class PanelEditingWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void keyClickLightsTheKeyAndSendsTheNote();
    void lampClickTogglesTheHit();
    void bankClickShowsTheBankAndSendsIt();
};

void PanelEditingWidgetsTest::keyClickLightsTheKeyAndSendsTheNote() {
    PanelWindow p;
    // The expected Set103Note32 call carries this edit step 4 as its fourth argument and the
    // clicked key's index 6 as its last.
    p.t.session->perfRecord.m103[1].editStep = 4;
    p.click(Control::sel103BButton, 6);  // a short key
    QCOMPARE(p.kelmoraPanel->frame(Control::keys, 1), 6);
    QCOMPARE(p.t.log.named("Set103Note32"), (std::vector<Call>{{"Set103Note32", {1, 0, 0, 4, 6}}}));
    // A key click on module 1 must also leave module 1 as the edit selection.
    QCOMPARE(p.t.session->editSel, int16_t{1});
}

void PanelEditingWidgetsTest::lampClickTogglesTheHit() {
    PanelWindow p;
    // With lane 1 selected, lamp 9 sets lane 1's hit at step 9. The call sends 1 as its last
    // argument, while the pattern stores 255.
    p.t.session->perfRecord.m109.selDrum = 1;
    p.click(Control::step109LED, 9);
    QVERIFY(p.kelmoraPanel->lampLit(9));
    QCOMPARE(p.kelmoraPanel->frame(Control::step109LED, 9), 1);
    QCOMPARE(p.t.log.named("Set109bOn32"), (std::vector<Call>{{"Set109bOn32", {0, 0, 9, 1, 1}}}));
    QCOMPARE(p.t.session->perfRecord.m109.pattern[0].step[9].bOn[1], uint8_t{255});
}

void PanelEditingWidgetsTest::bankClickShowsTheBankAndSendsIt() {
    PanelWindow p;
    p.click(Control::bank103A, 2);
    // A bank click shows frame 16 on both pattern digits, and sends bank 2 as both the current and
    // the next group of module 0.
    QCOMPARE(p.kelmoraPanel->frame(Control::DigitPatt, 0), 16);
    QCOMPARE(p.kelmoraPanel->frame(Control::DigitPatt, 1), 16);
    QCOMPARE(p.t.log.named("SetCurrGroup32"), (std::vector<Call>{{"SetCurrGroup32", {0, 2}}}));
    QCOMPARE(p.t.log.named("SetNextGroup32"), (std::vector<Call>{{"SetNextGroup32", {0, 2}}}));
}

QTEST_MAIN(PanelEditingWidgetsTest)
#include "panel_editing_widgets_test.moc"
