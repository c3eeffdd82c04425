#pragma once

#include <memory>

#include "song_export.h"

class QWidget;
class KelmoraExport;
class ExportMeter;

// File > Export to .MID with its two windows, made on first use.
class ExportCommand {
public:
    ExportCommand(QWidget* parent, kelmora::Core& core, kelmora::UserDialogs& dialogs,
                  kelmora::CommonDialog& dialog, kelmora::DocumentCommands& documents);
    ~ExportCommand();

    void mnuFileExport_Click();

private:
    QWidget* parent_;
    kelmora::Core& core_;
    std::unique_ptr<ExportMeter> meter_;
    std::unique_ptr<kelmora::SongExport> songExport_;
    std::unique_ptr<KelmoraExport> dialog_;
};
