/*
 * Builds the performance panel's Qt widget and implements PanelView on it. The constructor creates
 * one widget per control index, and place() sets them at pixel positions from PixelPlaces.
 * Start-up then runs GraphicModeAdjust to rebuild the places for the screen, and loadKnobs to hand
 * out the drawn pictures and wire every control, plus an application-wide key filter, to the
 * PerformancePanel behaviour. Mouse, key, hide and deactivation events reach that behaviour
 * through events_ only while it is set; releaseEvents clears it again.
 */
#include "kelmora_panel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "kelmora_scaling.h"
#include "key_codes.h"
#include "panel_pictures.h"
#include "readout.h"
#include "rounding.h"
#include "strip_geometry.h"
#include "strip_view.h"

using kelmora::Control;
using kelmora::ControlKind;

namespace {

const QColor kDesk(0x17, 0x18, 0x1a);

// The widget type follows the control's kind. Every kind other than click areas and readouts
// becomes a StripView, and strip() and loadKnobs rely on that when they cast.
PanelControl* makeControl(Control c, int index, QWidget* parent) {
    switch (kelmora::controlInfo(c).kind) {
        case ControlKind::ClickArea:
            return new ClickArea(c, index, parent);
        case ControlKind::Readout: {
            auto* readout = new Readout(
                c, index, c == Control::UserTitle ? Readout::Look::Caption : Readout::Look::Display,
                parent);
            readout->setText(QString::fromStdString(kelmora::designedText(c)));
            return readout;
        }
        default:
            return new StripView(c, index, parent);
    }
}

// The keys a menu bar holding the focus moves through its menus with.
bool menuBarKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Alt:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The twips per pixel come from the screen's logical DPI. The first places use the fixed values 15
// and 15 until GraphicModeAdjust rebuilds them with tx_ and ty_.
KelmoraPanel::KelmoraPanel(QWidget* area)
    : QWidget(area),
      tx_(kelmora::twipsPerPixel(screen()->logicalDotsPerInchX())),
      ty_(kelmora::twipsPerPixel(screen()->logicalDotsPerInchY())),
      places_(kelmora::designedLayout(), 15, 15) {
    setObjectName(QStringLiteral("kelmoraPanel"));
    setWindowTitle(QStringLiteral("103A/103B/109 Performance Sequencer"));
    setFocusPolicy(Qt::StrongFocus);
    // Created bottom to top, so each control lies over those listed before it.
    for (int kind = 0; kind < kelmora::kControlKinds; ++kind) {
        const auto c = static_cast<Control>(kind);
        const kelmora::ControlInfo& info = kelmora::controlInfo(c);
        for (int i = 0; i < info.count; ++i) {
            PanelControl* control = makeControl(c, i, this);
            control->setObjectName(QStringLiteral("%1(%2)").arg(info.name).arg(i));
            // controls_ is indexed by kind and then by index, which is what control() looks up.
            controls_[kind].push_back(control);
        }
    }
    // The short keys lie over the long ones.
    for (Control keyboard : {Control::sel103AButton, Control::sel103BButton}) {
        for (int key = 0; key <= 12; ++key) {
            // Raising the black keys lets them, not the white keys beneath, take clicks where the
            // two overlap.
            if (kelmora::isBlackKey(key)) control(keyboard, key)->raise();
        }
    }
    // Pattern mode: the song position readouts are grayed.
    control(Control::timeDisplay, 0)->setEnabled(false);
    control(Control::microDisplay, 0)->setEnabled(false);
    place(places_);
}

KelmoraPanel* KelmoraPanel::createIn(QMainWindow& window) {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("panelArea"));
    QPalette desk = area->palette();
    desk.setColor(QPalette::Window, kDesk);
    area->setPalette(desk);
    area->setAutoFillBackground(true);
    window.setCentralWidget(area);
    return new KelmoraPanel(area);
}

// The panel's own size is fixed to the layout's size, and each control then gets its rectangle.
void KelmoraPanel::place(const PixelPlaces& places) {
    setFixedSize(places.panelSize());
    for (const std::vector<PanelControl*>& members : controls_) {
        for (PanelControl* control : members) {
            const QRect at = places.at(control->control(), control->index());
            if (control->control() == Control::Image1) {
                control->move(at.topLeft());  // a picture keeps its own size
            } else {
                control->setGeometry(at);
            }
        }
    }
}

void KelmoraPanel::GraphicModeAdjust() {
    const kelmora::kelmoraScaling scaling(tx_, ty_);
    // This must run before loadKnobs, which draws the pictures from places_.
    places_ = PixelPlaces(kelmora::GraphicModeAdjust(kelmora::designedLayout(), scaling), tx_, ty_);
    place(places_);
}

void KelmoraPanel::loadKnobs(kelmora::PerformancePanel& behaviour) {
    const PanelPictures pictures(places_, devicePixelRatioF());
    for (const std::vector<PanelControl*>& members : controls_) {
        for (PanelControl* control : members) {
            const Control c = control->control();
            const int i = control->index();
            switch (kelmora::controlInfo(c).kind) {
                // A picture becomes a strip of one frame as large as the pixmap itself, and the
                // control is resized to fit it.
                case ControlKind::Picture: {
                    const QPixmap& picture = pictures.forControl(c, i);
                    const QSize size = picture.deviceIndependentSize().toSize();
                    static_cast<StripView*>(control)->setStrip(
                        picture,
                        {static_cast<int16_t>(size.width()), static_cast<int16_t>(size.height()),
                         static_cast<int16_t>(size.width()), false, 1});
                    control->resize(size);
                    break;
                }
                case ControlKind::Strip:
                    static_cast<StripView*>(control)->setStrip(pictures.forControl(c, i),
                                                               kelmora::stripGeometry(c, i));
                    break;
                case ControlKind::Lamp:
                    // Every lamp shares one strip geometry, the same one drawStepLamp draws.
                    static_cast<StripView*>(control)->setStrip(pictures.forControl(c, i),
                                                               kelmora::kStepLampStrip);
                    break;
                default:
                    break;
            }
            control->setEvents(&behaviour);
        }
    }
    // events_ is set before the filter goes in because eventFilter ignores keys while it is null.
    // The behaviour draws its first frames only after every control is wired.
    events_ = &behaviour;
    QCoreApplication::instance()->installEventFilter(this);
    behaviour.loadKnobs();
}

void KelmoraPanel::releaseEvents() {
    // This undoes loadKnobs' wiring, so no key, mouse or hide event reaches the behaviour
    // afterwards.
    QCoreApplication::instance()->removeEventFilter(this);
    events_ = nullptr;
    for (const std::vector<PanelControl*>& members : controls_) {
        for (PanelControl* control : members) control->setEvents(nullptr);
    }
}

void KelmoraPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // placed_ restricts the placement to the first show. Later shows keep wherever the panel is.
    if (!placed_) Form_Load();
}

void KelmoraPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Without this, a control pressed when the panel disappears would stay held.
    if (events_ != nullptr) events_->PressLost();
}

void KelmoraPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && events_ != nullptr) {
        events_->PressLost();
    }
}

// Centred across the main window, a sixth of the free height from its top, from the main
// window's size when the panel is first shown.
void KelmoraPanel::Form_Load() {
    placed_ = true;
    setFocus();
    // The main window's size in pixels is turned into twips for panelPlacement. The result goes
    // back to pixels: for example, 3000 twips at 15 twips per pixel is 200 pixels.
    const QSize outer = window()->frameGeometry().size();
    const kelmora::TwipPoint at = kelmora::panelPlacement(outer.width() * tx_, outer.height() * ty_,
                                                          kelmora::designedLayout(), tx_, ty_);
    move(static_cast<int>(kelmora::nearest(static_cast<double>(at.left) / tx_)),
         static_cast<int>(kelmora::nearest(static_cast<double>(at.top) / ty_)));
}

void KelmoraPanel::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kDesk);
}

void KelmoraPanel::mousePressEvent(QMouseEvent* event) {
    if (events_ != nullptr)
        events_->Form_MouseDown(panelMouse(*event, panelButton(event->button())));
}

bool KelmoraPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // Returning false lets the event continue to its receiver unchanged.
    if (events_ == nullptr || (!press && event->type() != QEvent::KeyRelease)) return false;
    // Only the key's first receiver in this window: the focus widget, else the window itself.
    QWidget* first = window()->focusWidget() != nullptr ? window()->focusWidget() : window();
    if (watched != first) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int16_t code = panelKeyCode(key->key(), key->modifiers());
    const int16_t shift = panelShift(key->modifiers());
    if (!press) {
        // Auto-repeated releases are skipped, so the behaviour hears one key-up per physical
        // release. A release is never consumed.
        if (!key->isAutoRepeat()) events_->Form_KeyUp(code, shift);
        return false;
    }
    const bool toMenuBar = qobject_cast<QMenuBar*>(first) != nullptr;
    // Keys that move through the menus stay with the menu bar alone.
    if (toMenuBar && menuBarKey(key->key())) return false;
    events_->Form_KeyDown(code, shift);
    // Shift and Ctrl still reach the menu bar. Any other key is consumed, and the focus returns to
    // the panel.
    if (!toMenuBar || code == kelmora::kKeyShift || code == kelmora::kKeyCtrl) return false;
    setFocus();
    return true;
}

PanelControl* KelmoraPanel::control(Control c, int index) const {
    // at() throws std::out_of_range for an index beyond the control's count.
    return controls_[kelmora::controlIndex(c)].at(index);
}

StripView* KelmoraPanel::strip(Control c, int index) const {
    return static_cast<StripView*>(control(c, index));
}

Readout* KelmoraPanel::readout(Control c, int index) const {
    return static_cast<Readout*>(control(c, index));
}

int KelmoraPanel::frame(Control c, int index) const {
    return strip(c, index)->frame();
}

void KelmoraPanel::showFrame(Control c, int index, int frame) {
    strip(c, index)->setFrame(frame);
}

std::string KelmoraPanel::text(Control c, int index) const {
    return readout(c, index)->text().toStdString();
}

void KelmoraPanel::setText(Control c, int index, const std::string& text) {
    readout(c, index)->setText(QString::fromStdString(text));
}

bool KelmoraPanel::lampLit(int step) const {
    // Frame 1 is the lit step lamp and frame 0 the dark one.
    return frame(Control::step109LED, step) == 1;
}

void KelmoraPanel::setLampLit(int step, bool lit) {
    showFrame(Control::step109LED, step, lit ? 1 : 0);
}

void KelmoraPanel::setEnabled(Control c, int index, bool enabled) {
    control(c, index)->setEnabled(enabled);
}
