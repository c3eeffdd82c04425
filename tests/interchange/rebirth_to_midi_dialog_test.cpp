/*
 * Qt tests for the converter dialog, built on scripted dialogs and a notice that shows nothing.
 * They check the title and the default field texts, typing limited to digits, a refused empty
 * field, cancelling, and the drum share shown as a frame title. Each test builds its own Fixture,
 * so no state carries between tests.
 */
#include "rebirth_to_midi_dialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "scripted_dialogs.h"

namespace {

// Showing nothing keeps corrupt-file reports from opening windows during the tests.
class NoNotice : public kelmora::CorruptFileNotice {
public:
    void showCorruptFile() override {}
};

// Members are built in declaration order. The dialogs and the notice must exist before the
// converter that receives them, and the converter must exist before the dialog.
struct Fixture {
    kelmora::test::ScriptedDialogs dialogs;
    NoNotice notice;
    kelmora::RebirthConverter converter{dialogs, notice};
    Rebirth_to_MIDI dialog{converter};
};

}  // namespace

class RebirthToMidiDialogTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheDesignSettings() {
        Fixture f;
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("ReBirth(tm) Rbs to MIDI file Converter "));
        const char* names[] = {"TOP_303_MIDI_Channel", "TOP_303_Base_Note", "MID_303_MIDI_Channel",
                               "MID_303_Accent", "DRUMS_MIDI_Channel"};
        const char* texts[] = {"1", "36", "2", "16", "10"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(f.dialog.findChild<QLineEdit*>(names[i])->text(), QString::fromUtf8(texts[i]));
        }
        QVERIFY(!f.dialog.findChild<QProgressBar*>("ProgressBar1")->isVisibleTo(&f.dialog));
    }

    void boxesTakeDigitsOnly() {
        Fixture f;
        f.dialog.show();
        QLineEdit* box = f.dialog.field(kelmora::TOP_303_Base_Note);
        box->setFocus();
        box->end(false);
        // The letter and the minus sign are refused and the 7 is appended to "36". The expected
        // text shows that Backspace leaves "367" unchanged, while Delete at the start removes the
        // 3.
        QTest::keyClicks(box, "a7-");
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("367"));
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QStringLiteral("67"));
    }

    void aRefusedFieldKeepsTheDialogOpenWithItsFocus() {
        Fixture f;
        f.dialog.show();
        f.dialog.field(kelmora::DRUMS_MIDI_Channel)->clear();
        // An empty drum channel should produce one message and no save request.
        f.dialog.findChild<QPushButton*>("OK_Button")->click();
        QVERIFY(f.dialog.isVisible());
        QCOMPARE(f.dialogs.messages.size(), std::size_t{1});
        QVERIFY(f.dialogs.saveRequests.empty());
        // QTRY_VERIFY polls until the condition holds or a timeout passes, which allows focus to
        // arrive through the event loop after the click returns.
        QTRY_VERIFY(f.dialog.field(kelmora::DRUMS_MIDI_Channel)->hasFocus());
    }

    void cancelClosesWithoutAskingForAFile() {
        Fixture f;
        f.dialog.show();
        f.dialog.findChild<QPushButton*>("Cancel_Button")->click();
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.dialog.result(), int{QDialog::Rejected});
        QVERIFY(f.dialogs.saveRequests.empty());
    }

    void theDrumShareShowsInTheProgressFrame() {
        Fixture f;
        // Setting a progress value reveals the bar, which is hidden when the dialog opens. The
        // drum share then appears as the title of some group box.
        f.dialog.setProgress(70);
        f.dialog.setDrumShare(4);
        QVERIFY(f.dialog.findChild<QProgressBar*>("ProgressBar1")->isVisibleTo(&f.dialog));
        bool found = false;
        for (const QGroupBox* frame : f.dialog.findChildren<QGroupBox*>()) {
            found = found || frame->title() == QStringLiteral("4");
        }
        QVERIFY(found);
    }
};

// The generated moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(RebirthToMidiDialogTest)
#include "rebirth_to_midi_dialog_test.moc"
