/*
 * Tests the single-instance lock across two processes. The test holds a SingleInstance in its own
 * process and runs the probe executable named by SECOND_INSTANCE_PROBE as a later start over the
 * same lock folder. It reads back the probe's exit status, exit code and printed message. One test
 * checks refusal while the lock is held and success once the holder is gone. The other checks that
 * a lock file left by a crashed holder does not block the next claim.
 */
#include "single_instance.h"

#include <QProcess>
#include <QTest>

#include "scripted_dialogs.h"
#include "temp_folder.h"

namespace {

struct Probe {
    int exitCode;
    QProcess::ExitStatus status;
    QString shown;
};

// The second process: a later start of the program over the same lock folder.
Probe runProbe(const char* mode, const QString& folder) {
    QProcess probe;
    probe.start(QStringLiteral(SECOND_INSTANCE_PROBE), {QString::fromUtf8(mode), folder});
    // Waits with no time limit, so a probe that hangs stalls the test.
    probe.waitForFinished(-1);
    // The probe prints what its dialogs show on standard output, so shown holds the refusal text,
    // or nothing when the claim succeeded.
    return {probe.exitCode(), probe.exitStatus(), QString::fromUtf8(probe.readAllStandardOutput())};
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void secondInstanceIsRefused();
    void crashedInstanceLeavesNoLock();
};

void SingleInstanceTest::secondInstanceIsRefused() {
    kelmora::test::TempFolder folder;
    const QString lockFolder = QString::fromStdString(folder.path().string());
    kelmora::test::ScriptedDialogs dialogs;
    {
        SingleInstance running(lockFolder);
        QVERIFY(running.claim(dialogs));
        QVERIFY(dialogs.stops.empty());

        const Probe second = runProbe("claim", lockFolder);
        QCOMPARE(second.status, QProcess::NormalExit);
        QCOMPARE(second.exitCode, 3);
        QCOMPARE(second.shown, QStringLiteral("Error:  Kelmora500z is already running.\n"
                                              "You may run only one instance of Kelmora at a "
                                              "time."));
    }
    // Once the first has ended, a new start runs.
    const Probe later = runProbe("claim", lockFolder);
    QCOMPARE(later.exitCode, 0);
    QVERIFY(later.shown.isEmpty());
}

void SingleInstanceTest::crashedInstanceLeavesNoLock() {
    kelmora::test::TempFolder folder;
    const QString lockFolder = QString::fromStdString(folder.path().string());
    QCOMPARE(runProbe("crash", lockFolder).status, QProcess::CrashExit);
    // The lock file outlives the crash, so the following claim must succeed with the file still
    // present.
    QVERIFY(std::filesystem::exists(folder.path() / "kelmora.lock"));

    kelmora::test::ScriptedDialogs dialogs;
    SingleInstance next(lockFolder);
    QVERIFY(next.claim(dialogs));
    QVERIFY(dialogs.stops.empty());
}

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
