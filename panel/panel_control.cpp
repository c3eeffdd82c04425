#include "panel_control.h"

#include <QMouseEvent>

using kelmora::PanelMouse;

int16_t panelButtons(Qt::MouseButtons buttons) {
    int16_t mask = 0;
    if (buttons & Qt::LeftButton) mask |= kelmora::kLeftButton;
    if (buttons & Qt::RightButton) mask |= kelmora::kRightButton;
    if (buttons & Qt::MiddleButton) mask |= kelmora::kMiddleButton;
    return mask;
}

int16_t panelButton(Qt::MouseButton button) {
    return panelButtons(Qt::MouseButtons(button));
}

int16_t panelShift(Qt::KeyboardModifiers modifiers) {
    int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kelmora::kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kelmora::kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kelmora::kAltMask;
    return shift;
}

int16_t panelKeyCode(int qtKey) {
    const bool same = qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
                      (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z);
    return same ? static_cast<int16_t>(qtKey) : int16_t{0};
}

PanelMouse panelMouse(const QMouseEvent& event, int16_t button) {
    const QPointF at = event.position();
    return {button, panelShift(event.modifiers()), static_cast<float>(at.x()),
            static_cast<float>(at.y())};
}

PanelControl::PanelControl(kelmora::Control control, int index, QWidget* parent)
    : QWidget(parent), control_(control), index_(index) {}

void PanelControl::mousePressEvent(QMouseEvent* event) {
    doubleClickPress_ = false;
    if (events_ != nullptr) {
        events_->MouseDown(control_, index_, panelMouse(*event, panelButton(event->button())));
    }
}

void PanelControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    doubleClickPress_ = true;
    if (events_ != nullptr) events_->DblClick(control_, index_);
}

void PanelControl::mouseMoveEvent(QMouseEvent* event) {
    if (events_ != nullptr) {
        events_->MouseMove(control_, index_, panelMouse(*event, panelButtons(event->buttons())));
    }
}

void PanelControl::mouseReleaseEvent(QMouseEvent* event) {
    if (events_ == nullptr) return;
    events_->MouseUp(control_, index_, panelMouse(*event, panelButton(event->button())));
    const bool click = !doubleClickPress_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    doubleClickPress_ = false;
    if (click) events_->Click(control_, index_);
}
