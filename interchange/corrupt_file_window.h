#pragma once

#include <QPointer>

#include "corrupt_file_notice.h"

class QDialog;
class QWidget;

// The "Corrupt ReBirth file." window: modeless, centred on the screen, made when first shown
// and gone when its OK button closes it.
class CorruptFileWindow : public kelmora::CorruptFileNotice {
public:
    explicit CorruptFileWindow(QWidget* parent) : parent_(parent) {}
    void showCorruptFile() override;
    // The window while it is open; nullptr otherwise.
    QDialog* window() const { return window_; }

private:
    QWidget* parent_;
    QPointer<QDialog> window_;
};
