#pragma once

#include <QDialog>

#include "song_export.h"

class QProgressBar;

// "Exporting to MIDI File": the bars done and Cancel. Modal while it shows, so no other command
// runs in the middle of an export; engine messages still flow.
class ExportMeter : public QDialog, public kelmora::ExportProgress {
    Q_OBJECT

public:
    explicit ExportMeter(QWidget* parent = nullptr);

    void showProgress(int minimum, int maximum, int value) override;
    void setProgress(int value) override;
    bool cancelled() const override { return cancelled_; }
    void hideProgress() override;

    // Cancel, Esc and the window's close button.
    void reject() override;

private:
    QProgressBar* progressBar1_;
    bool cancelled_ = false;
};
