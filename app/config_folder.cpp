#include "config_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

std::filesystem::path configFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!QFileInfo(folder).isWritable()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // A folder that cannot be made shows up as a save error at exit.
        QDir().mkpath(folder);
    }
    return QFile::encodeName(folder).toStdString();
}
