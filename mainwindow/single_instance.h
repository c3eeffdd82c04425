#pragma once

#include <QLockFile>
#include <QString>

#include "user_dialogs.h"

inline constexpr const char* kAlreadyRunning =
    "Error:  Kelmora500z is already running.\nYou may run only one instance of Kelmora at a time.";

// The lock that one running instance holds for its lifetime: a file in `folder` (by default
// the user's runtime folder). A crashed instance leaves the file but not the lock.
class SingleInstance {
public:
    explicit SingleInstance(const QString& folder = runtimeFolder());

    // True when this is the only instance. Otherwise the user is told, and this instance must
    // end at once.
    bool claim(kelmora::UserDialogs& dialogs);

    static QString runtimeFolder();

private:
    QLockFile lock_;
};
