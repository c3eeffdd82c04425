/*
 * Shows the non-modal notice for an unusable ReBirth file, building the dialog when window_ holds
 * none and centring it on the parent's screen, or on the primary screen without a parent, each
 * time it is shown.
 */
#include "corrupt_file_window.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// 4,395 x 1,545 twips at 15 twips to the pixel.
constexpr int kWidth = 293;
constexpr int kHeight = 103;

QDialog* makeWindow(QWidget* parent) {
    auto* window = new QDialog(parent);
    window->setObjectName(QStringLiteral("Error"));
    // Closing it, with OK or from the title bar, deletes the dialog.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so showCorruptFile returns at once and the command that called it goes on.
    window->setModal(false);
    window->setWindowTitle(QStringLiteral("KelMora Converter"));
    window->setFixedSize(kWidth, kHeight);
    auto* label = new QLabel(QString::fromUtf8(kelmora::kCorruptRebirthFileText), window);
    auto* ok = new QPushButton(QStringLiteral("OK"), window);
    ok->setObjectName(QStringLiteral("Command1"));
    // Default button, so Enter closes the notice.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, window, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(label);
    layout->addLayout(buttons);
    return window;
}

}  // namespace

void CorruptFileWindow::showCorruptFile() {
    if (!window_) window_ = makeWindow(parent_);
    const QRect screen = (parent_ != nullptr && parent_->screen() != nullptr)
                             ? parent_->screen()->geometry()
                             : QGuiApplication::primaryScreen()->geometry();
    // On a 1920x1080 screen at 0,0 the 293x103 window goes to 960-146 = 814 and 540-51 = 489.
    window_->move(screen.x() + screen.width() / 2 - window_->width() / 2,
                  screen.y() + screen.height() / 2 - window_->height() / 2);
    window_->show();
    // Raised and activated, so a notice that is already open comes to the front again.
    window_->raise();
    window_->activateWindow();
}
