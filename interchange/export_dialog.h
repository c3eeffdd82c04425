#pragma once

#include <QDialog>
#include <optional>

#include "song_export.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Export to MIDI File": the number of bars to export from the song position's bar on. Hidden
// by Cancel, it keeps its state for the next use.
class KelmoraExport : public QDialog {
    Q_OBJECT

public:
    KelmoraExport(kelmora::SongExport& songExport, const kelmora::Session& session,
                  QWidget* parent = nullptr);

    // Shows the dialog modally; the range to export after Save, nothing after Cancel or Esc.
    std::optional<kelmora::ExportRange> ask();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Command1_Click();

    kelmora::SongExport& songExport_;
    const kelmora::Session& session_;
    QLineEdit* text1_;
    QLabel* label2_;
    QPushButton* command1_;
    std::optional<kelmora::ExportRange> range_;
};

// Places `window` in the middle of its screen.
void centreOnScreen(QWidget& window);
