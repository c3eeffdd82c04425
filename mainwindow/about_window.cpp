/*
 * Builds the borderless About dialog from the two drawn pictures, a transparent hotspot over the
 * address and a small corner label. Its visibility is driven by `AboutState`: each show,
 * activation, key or mouse event updates `state_`, and `apply()` then shows or hides the second
 * picture and the window. `loadOnce` lets pending events run a single time and then lets keys
 * count. `showModal` clears that flag first, so a later modal showing takes keys only after it has
 * gained focus. `swallowRelease_` keeps the release that ends a double-click from toggling a
 * second time.
 */
#include "about_window.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <functional>

#include "about_pictures.h"

namespace {

// The window is 6 pixels larger than the 328 × 361 title picture, which leaves a 3-pixel black
// border around it.
constexpr int kWidth = 334;
constexpr int kHeight = 367;
constexpr int kLoadPasses = 502;
constexpr int kFocusPasses = 501;

// The transparent hotspot over the printed web address.
class LinkHotspot : public QWidget {
public:
    LinkHotspot(QWidget* parent, std::function<void()> clicked)
        : QWidget(parent), clicked_(std::move(clicked)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The release is accepted, so it does not reach the window's own release handler and toggle
    // the pictures; the double-click is accepted for the same reason.
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        clicked_();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    std::function<void()> clicked_;
};

// The label is sized to its image and owned by `parent`.
QLabel* picture(QWidget* parent, const char* name, const QImage& image, int x, int y) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(x, y, image.width(), image.height());
    return label;
}

}  // namespace

AboutWindow::AboutWindow(const QString& webAddress, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), webAddress_(webAddress) {
    setWindowTitle(QStringLiteral("About Ombrix"));
    setFixedSize(kWidth, kHeight);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Created bottom first: the title picture, the hotspot, the second picture, the date.
    image1_ = picture(this, "Image1", drawTitlePicture(QStringLiteral(KELMORA_VERSION), webAddress),
                      3, 3);
    auto* label1 = new LinkHotspot(this, [this] { openWebPage(); });
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(3 + kAddressLeft, 3 + kAddressTop, kAddressWidth, kAddressHeight);
    // It sits at y = 3 + 361 − 182 = 182, so when shown it covers the lower part of the title
    // picture, including the hotspot at y = 342.
    image2_ = picture(this, "Image2", drawSecondPicture(), 3,
                      3 + kTitlePictureHeight - kSecondPictureHeight);
    image2_->hide();
    label2_ = new QLabel(QStringLiteral("06/15/1998"), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(252, 3, 76, 13);
    label2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = label2_->font();
    small.setPixelSize(10);
    label2_->setFont(small);
    label2_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    // This centres the window on the primary screen; on a 1920-pixel-wide screen at x = 0, for
    // example, it lands at 960 − 167 = 793.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + screen.width() / 2 - kWidth / 2,
         screen.y() + screen.height() / 2 - kHeight / 2);
}

void AboutWindow::showSplash() {
    loadOnce();
    show();
}

void AboutWindow::showModal() {
    // When the window has been loaded before, `loadOnce` returns at once, so keys stay ignored
    // until `gotFocus` sets the flag again.
    state_.bLoaded = false;
    loadOnce();
    exec();
}

void AboutWindow::runPendingEvents(int passes) {
    for (int i = 0; i < passes; ++i) QCoreApplication::processEvents();
}

void AboutWindow::loadOnce() {
    if (bLoadedOnce_) return;
    bLoadedOnce_ = true;
    runPendingEvents(kLoadPasses);
    state_.bLoaded = true;
}

void AboutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    state_.showing();
    apply();
}

void AboutWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only activation changes while the window is visible matter, and losing activation hides the
    // window whatever it shows.
    if (event->type() != QEvent::ActivationChange || !isVisible()) return;
    if (isActiveWindow()) {
        gotFocus();
    } else {
        state_.hide();
        apply();
    }
}

void AboutWindow::gotFocus() {
    // Keys already on their way (the release of the key that chose Help > About) pass first.
    runPendingEvents(kFocusPasses);
    state_.gotFocus();
    apply();
}

void AboutWindow::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are skipped, so holding a key down toggles only once.
    if (event->isAutoRepeat()) return;
    state_.keyReleased();
    apply();
}

void AboutWindow::mousePressEvent(QMouseEvent* event) {
    // A fresh press clears any leftover swallow flag, so the next click counts even if the release
    // after a double-click never arrived.
    if (event->button() == Qt::LeftButton) swallowRelease_ = false;
}

void AboutWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (swallowRelease_) {
        swallowRelease_ = false;
        return;
    }
    state_.toggle();
    apply();
}

void AboutWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A double-click arrives as press, release, double-click, release. The first release has
    // already toggled once, so only the final release is swallowed here.
    swallowRelease_ = true;
    // The pictures and the date take a double-click as one more click; the background not.
    QWidget* target = childAt(event->position().toPoint());
    // `childAt` gives no child over the window's background or border, so a double-click there
    // counts as one click only.
    if (target == image1_ || target == image2_ || target == label2_) {
        state_.toggle();
        apply();
    }
}

void AboutWindow::openWebPage() {
    // The window hides even when there is no address to open.
    if (!webAddress_.isEmpty()) QDesktopServices::openUrl(QUrl(webAddress_));
    state_.hide();
    apply();
}

void AboutWindow::apply() {
    switch (state_.shown()) {
        case kelmora::AboutState::Shown::TitlePicture:
            image2_->hide();
            break;
        case kelmora::AboutState::Shown::BothPictures:
            image2_->show();
            break;
        case kelmora::AboutState::Shown::Hidden:
            image2_->hide();
            hide();
            break;
    }
}
