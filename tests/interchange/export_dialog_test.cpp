/*
 * Drives the export bar-count dialog and the export progress window through Qt's event loop.
 * Because ask() runs a modal loop and returns only once the dialog closes, each test schedules its
 * key presses beforehand with whenModal, whose timer fires inside that loop. Nested whenModal
 * calls script a chain of windows in turn: the dialog, the message box it opens, then the dialog
 * again. Fixture builds the objects the dialog needs from one TestCore.
 */
#include "export_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "export_meter.h"
#include "export_session.h"
#include "scripted_dialogs.h"
#include "test_core.h"

using kelmora::ExportRange;

namespace {

// Runs `step` once the event loop runs inside the next modal window.
void whenModal(std::function<void(QWidget*)> step) {
    // A zero-delay timer fires on the first pass of whichever event loop runs next, which is the
    // modal window's own loop once ask() blocks; QTRY_VERIFY then waits until that window is the
    // active modal widget.
    QTimer::singleShot(0, [step = std::move(step)] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        step(QApplication::activeModalWidget());
    });
}

// Members are built in declaration order, so each may take references to the ones above it;
// reordering them would hand over objects that are not yet built.
struct Fixture {
    kelmora::test::TestCore t;
    kelmora::test::ScriptedDialogs dialogs;
    kelmora::CommonDialog common;
    kelmora::DocumentCommands documents{t.core, dialogs, common};
    ExportMeter meter;
    kelmora::SongExport songExport{t.core, dialogs, common, documents, meter};
    KelmoraExport dialog{songExport, *t.session};
};

}  // namespace

class ExportDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheCountAndStartingBarAndEnterSaves() {
        Fixture f;
        // songTick 3 × 16 + 4 = 52 is step 4 of the fourth bar, at 16 steps a bar, so the label
        // shows Bar:4 and the range starts at that bar's first step, 48; 12 bars end at 48 + 192 =
        // 240.
        f.t.session->song.exportBars = 12;
        f.t.session->song.songTick = 3 * 16 + 4;
        QString shownCount;
        QString shownLabel;
        whenModal([&](QWidget* w) {
            shownCount = w->findChild<QLineEdit*>("Text1")->text();
            shownLabel = w->findChild<QLabel*>("Label2")->text();
            QTest::keyClick(w, Qt::Key_Return);
        });
        const std::optional<ExportRange> range = f.dialog.ask();
        QCOMPARE(shownCount, QStringLiteral("12"));
        QCOMPARE(shownLabel, QStringLiteral("[ Starting at Bar:4  ]"));
        QVERIFY(range.has_value());
        QCOMPARE(range->start, 48);
        QCOMPARE(range->end, 48 + 12 * 16);
    }

    void escapeCancels() {
        Fixture f;
        whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QVERIFY(!f.dialog.ask().has_value());
    }

    void aCountThatIsNoNumberIsAnsweredAndTheDialogStays() {
        Fixture f;
        QString message;
        whenModal([&](QWidget* w) {
            auto* text1 = w->findChild<QLineEdit*>("Text1");
            QTest::keyClicks(text1, "abc");  // replaces the selected count
            // Registered before the click so that it fires inside the message box's loop; after
            // Return closes the box, the third step fires once the dialog is modal again.
            whenModal([&, w](QWidget* box) {
                message = box->findChild<QLabel*>("qt_msgbox_label")->text();
                QTest::keyClick(box, Qt::Key_Return);
                whenModal([](QWidget* again) {
                    auto* count = again->findChild<QLineEdit*>("Text1");
                    count->setText("2");
                    again->findChild<QPushButton*>("Command1")->click();
                });
            });
            w->findChild<QPushButton*>("Command1")->click();
        });
        const std::optional<ExportRange> range = f.dialog.ask();
        QCOMPARE(message, QStringLiteral("Enter the number of Bars to export (1 to 1000)"));
        QVERIFY(range.has_value());
        // From start 0, 2 bars of 16 steps end at 32.
        QCOMPARE(range->end, 32);
    }

    // Clicking Cancel sets cancelled() and hides the window; a new showProgress clears the flag,
    // so the next export does not start out cancelled.
    void theProgressWindowIsModalAndCancelStopsTheExport() {
        ExportMeter meter;
        meter.showProgress(0, 10, 0);
        QCOMPARE(meter.windowModality(), Qt::ApplicationModal);
        QVERIFY(meter.isVisible());
        QVERIFY(!meter.cancelled());
        meter.findChild<QPushButton*>("Command1")->click();
        QVERIFY(meter.cancelled());
        QVERIFY(!meter.isVisible());
        meter.showProgress(0, 10, 0);
        QVERIFY(!meter.cancelled());
        meter.hideProgress();
    }
};

QTEST_MAIN(ExportDialogTest)
#include "export_dialog_test.moc"
