#pragma once

#include <QWidget>

#include "panel_events.h"

// A control of the performance panel: forwards its mouse events, with its control and index,
// in the order the panel's handlers expect (see PanelEvents). Subclasses only draw.
class PanelControl : public QWidget {
public:
    PanelControl(kelmora::Control control, int index, QWidget* parent);

    void setEvents(kelmora::PanelEvents* events) { events_ = events; }
    kelmora::Control control() const { return control_; }
    int index() const { return index_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    kelmora::Control control_;
    int index_;
    kelmora::PanelEvents* events_ = nullptr;
    bool doubleClickPress_ = false;  // the press being released was a double click's second
};

// A transparent area that only takes the mouse.
class ClickArea : public PanelControl {
public:
    using PanelControl::PanelControl;
};

// The mouse event as the panel's handlers take it: position in the control's own pixels.
kelmora::PanelMouse panelMouse(const QMouseEvent& event, int16_t button);
// The single button of a press or release as the panel's button mask.
int16_t panelButton(Qt::MouseButton button);
// The held buttons as the panel's button mask.
int16_t panelButtons(Qt::MouseButtons buttons);
// The modifiers as the panel's modifier mask.
int16_t panelShift(Qt::KeyboardModifiers modifiers);
// A key as the panel's key handlers take it: the code of the key pressed (key_codes.h), so
// Shift+1, which Qt reports as "!", is "1"; 0 for the keys they do not know.
int16_t panelKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
