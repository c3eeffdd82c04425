#include "single_instance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& folder)
    : lock_(QDir(folder).filePath(QStringLiteral("kelmora.lock"))) {
    // The lock is held for as long as the program runs: only a dead holder makes it stale.
    lock_.setStaleLockTime(0);
}

QString SingleInstance::runtimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool SingleInstance::claim(kelmora::UserDialogs& dialogs) {
    if (lock_.tryLock()) return true;
    // Without a usable runtime folder no instance can be detected: run all the same.
    if (lock_.error() != QLockFile::LockFailedError) return true;
    dialogs.showStop(kAlreadyRunning);
    return false;
}
