/*
 * Handles File > Export. The exporter reports to a progress meter, and the bar-count dialog is
 * made on the first click. Each click exports the chosen range unless the dialog was cancelled.
 */
#include "export_command.h"

#include "export_dialog.h"
#include "export_meter.h"

ExportCommand::ExportCommand(QWidget* parent, kelmora::Core& core, kelmora::UserDialogs& dialogs,
                             kelmora::CommonDialog& dialog, kelmora::DocumentCommands& documents)
    : parent_(parent),
      core_(core),
      meter_(std::make_unique<ExportMeter>(parent)),
      songExport_(
          std::make_unique<kelmora::SongExport>(core, dialogs, dialog, documents, *meter_)) {}

ExportCommand::~ExportCommand() = default;

void ExportCommand::mnuFileExport_Click() {
    songExport_->mnuFileExport_Click();
    if (!dialog_) dialog_ = std::make_unique<KelmoraExport>(*songExport_, core_.session, parent_);
    const std::optional<kelmora::ExportRange> range = dialog_->ask();
    if (!range) return;
    core_.pump.yieldExcludingUserInput();
    songExport_->ExportToMID("", *range);
}
