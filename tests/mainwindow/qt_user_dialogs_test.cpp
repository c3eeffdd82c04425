#include "qt_user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "temp_folder.h"

namespace {

// Types `typed` into the next file dialog's name box and accepts it, as a user pressing Enter.
void typeIntoNextFileDialog(const QString& typed) {
    QTimer::singleShot(0, [typed] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

}  // namespace

class QtUserDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // A name typed without an extension gets the request's; each showing has only its own, so
    // the export's "mid" never reaches a document's dialog.
    void aNameTypedWithoutExtensionGetsTheRequestedOne() {
        const kelmora::test::TempFolder folder;
        const std::string in = (folder.path() / "proposed").string();
        QtUserDialogs dialogs;
        const auto save = [&](const QString& typed, const char* suffix) {
            typeIntoNextFileDialog(typed);
            return dialogs.getSaveFileName({.fileName = in,
                                            .filter = "Kelmora pattren (*.kmp)|*.kmp",
                                            .defaultSuffix = suffix});
        };
        const auto at = [&](const char* name) { return (folder.path() / name).string(); };

        QCOMPARE(save("groove", "kmp"), at("groove.kmp"));
        QCOMPARE(save("groove.kmp", "kmp"), at("groove.kmp"));
        QCOMPARE(save("beat", "mid"), at("beat.mid"));
        QCOMPARE(save("after", "kmp"), at("after.kmp"));
        // The commands ask before they replace a file, not the dialog.
        std::ofstream(at("groove.kmp")) << "old";
        QCOMPARE(save("groove", "kmp"), at("groove.kmp"));

        // Open finds the document by the name typed without its extension.
        typeIntoNextFileDialog(QStringLiteral("groove"));
        QCOMPARE(dialogs.getOpenFileName({.fileName = in,
                                          .filter = "Kelmora pattren (*.kmp)|*.kmp",
                                          .defaultSuffix = "kmp"}),
                 at("groove.kmp"));
    }
};

QTEST_MAIN(QtUserDialogsTest)
#include "qt_user_dialogs_test.moc"
