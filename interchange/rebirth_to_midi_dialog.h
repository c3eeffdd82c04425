#pragma once

#include <QDialog>
#include <array>

#include "rebirth_converter.h"

class QGroupBox;
class QLineEdit;
class QProgressBar;

// "ReBirth(tm) Rbs to MIDI file Converter ": the MIDI settings of the two bass-line units and
// the drums, and the conversion's progress. Made afresh for each conversion.
class Rebirth_to_MIDI : public QDialog, public kelmora::ConvertProgress {
    Q_OBJECT

public:
    Rebirth_to_MIDI(kelmora::RebirthConverter& converter, QWidget* parent = nullptr);

    void setProgress(int value) override;
    void setDrumShare(int share) override;

    QLineEdit* field(int f) const { return fields_[static_cast<std::size_t>(f)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OK_Button_Click();
    QGroupBox* bassLineFrame(const char* title, int first);

    kelmora::RebirthConverter& converter_;
    std::array<QLineEdit*, kelmora::kConverterFields> fields_{};
    QGroupBox* progressFrame_;
    QProgressBar* progressBar1_;
};

// File > Convert Rebirth to .MID: asks for the song and, when one was chosen, shows the
// converter modally. Changes nothing of the document.
void RebirthFileOpen(QWidget* parent, kelmora::UserDialogs& dialogs,
                     kelmora::CorruptFileNotice& notice);
