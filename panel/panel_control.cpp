/*
 * Translates Qt mouse and key events into the panel's button masks, modifier masks and key codes.
 * A PanelControl widget forwards its mouse events, tagged with its control and index, to events_
 * when that handler is set. The widget synthesises Click on release and keeps doubleClickPress_ so
 * the release that ends a left double-click does not also count as a click.
 */
#include "panel_control.h"

#include <QMouseEvent>

#include "key_codes.h"

using kelmora::PanelMouse;

// Each Qt button maps to one panel bit; buttons outside the three are dropped.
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

// Letters pass through unchanged, because Qt's codes for A–Z equal the virtual-key codes 65–90.
// Keypad keys are tested before plain digits so keypad digits get 96..105 rather than 48..57. Any
// key not matched returns 0.
int16_t panelKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    using namespace kelmora;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<int16_t>(qtKey);
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
            // Example: keypad 5 gives 96 + 5 = 101.
            return static_cast<int16_t>(kKeyPad0 + qtKey - Qt::Key_0);
        }
        switch (qtKey) {
            case Qt::Key_Plus:
                return kKeyPadPlus;
            case Qt::Key_Minus:
                return kKeyPadMinus;
            case Qt::Key_Asterisk:
                return kKeyPadMultiply;
            case Qt::Key_Slash:
                return kKeyPadDivide;
            case Qt::Key_Period:
            // A keypad that types a comma as its decimal point also yields kKeyPadPoint.
            case Qt::Key_Comma:
                return kKeyPadPoint;
            default:
                break;
        }
    }
    // Qt's codes for 0–9 equal 48–57, which are the virtual-key codes.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<int16_t>(qtKey);
    // Each key by what it types without and with Shift on a US keyboard.
    struct KeyName {
        int qtKey;
        int16_t code;
    };
    // Shifted and unshifted characters map to the same physical key: "!" gives the code of "1" and
    // "+" outside the keypad gives kKeyEquals.
    static constexpr KeyName kKeys[] = {
        {Qt::Key_ParenRight, '0'},
        {Qt::Key_Exclam, '1'},
        {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
        {Qt::Key_Space, kKeySpace},
        {Qt::Key_Return, kKeyEnter},
        {Qt::Key_Enter, kKeyEnter},
        {Qt::Key_Escape, kKeyEscape},
        {Qt::Key_Shift, kKeyShift},
        {Qt::Key_Control, kKeyCtrl},
        {Qt::Key_Alt, kKeyAlt},
        {Qt::Key_PageUp, kKeyPageUp},
        {Qt::Key_PageDown, kKeyPageDown},
        {Qt::Key_End, kKeyEnd},
        {Qt::Key_Home, kKeyHome},
        {Qt::Key_Left, kKeyLeft},
        {Qt::Key_Up, kKeyUp},
        {Qt::Key_Right, kKeyRight},
        {Qt::Key_Down, kKeyDown},
        {Qt::Key_Insert, kKeyInsert},
        {Qt::Key_Delete, kKeyDelete},
        {Qt::Key_Semicolon, kKeySemicolon},
        {Qt::Key_Colon, kKeySemicolon},
        {Qt::Key_Equal, kKeyEquals},
        {Qt::Key_Plus, kKeyEquals},
        {Qt::Key_Comma, kKeyComma},
        {Qt::Key_Less, kKeyComma},
        {Qt::Key_Minus, kKeyMinus},
        {Qt::Key_Underscore, kKeyMinus},
        {Qt::Key_Period, kKeyPeriod},
        {Qt::Key_Greater, kKeyPeriod},
        {Qt::Key_Slash, kKeySlash},
        {Qt::Key_Question, kKeySlash},
        {Qt::Key_QuoteLeft, kKeyBackquote},
        {Qt::Key_AsciiTilde, kKeyBackquote},
        {Qt::Key_BracketLeft, kKeyOpenBracket},
        {Qt::Key_BraceLeft, kKeyOpenBracket},
        {Qt::Key_Backslash, kKeyBackslash},
        {Qt::Key_Bar, kKeyBackslash},
        {Qt::Key_BracketRight, kKeyCloseBracket},
        {Qt::Key_BraceRight, kKeyCloseBracket},
        {Qt::Key_Apostrophe, kKeyQuote},
        {Qt::Key_QuoteDbl, kKeyQuote},
    };
    for (const KeyName& key : kKeys) {
        if (key.qtKey == qtKey) return key.code;
    }
    return 0;
}

// The position is in the widget's own coordinates, narrowed to float.
PanelMouse panelMouse(const QMouseEvent& event, int16_t button) {
    const QPointF at = event.position();
    return {button, panelShift(event.modifiers()), static_cast<float>(at.x()),
            static_cast<float>(at.y())};
}

PanelControl::PanelControl(kelmora::Control control, int index, QWidget* parent)
    : QWidget(parent), control_(control), index_(index) {}

// Clearing the flag lets the release of this press count as a click.
void PanelControl::mousePressEvent(QMouseEvent* event) {
    doubleClickPress_ = false;
    if (events_ != nullptr) {
        events_->MouseDown(control_, index_, panelMouse(*event, panelButton(event->button())));
    }
}

// A left double-click sends DblClick instead of MouseDown and marks the press, so its release
// raises no Click. Other buttons are handled as an ordinary press.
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
        // Moves report every button held, while press and release report only the button that
        // changed.
        events_->MouseMove(control_, index_, panelMouse(*event, panelButtons(event->buttons())));
    }
}

void PanelControl::mouseReleaseEvent(QMouseEvent* event) {
    if (events_ == nullptr) return;
    // MouseUp is sent before any Click for the same release.
    events_->MouseUp(control_, index_, panelMouse(*event, panelButton(event->button())));
    // A click needs a left release inside the widget's rectangle that does not end a double-click.
    const bool click = !doubleClickPress_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    doubleClickPress_ = false;
    if (click) events_->Click(control_, index_);
}
