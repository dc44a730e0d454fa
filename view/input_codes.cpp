/*
 * Translates Qt's key, button and modifier values into the plain integers the window's handlers
 * take, without keeping any state; 0 means that there is nothing to report.
 */
#include "view/input_codes.h"

#include <QKeyEvent>

#include "window/main_window.h"

namespace normodoc {

int characterCode(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return MainForm::EnterKey;
        case Qt::Key_Backspace:
            return kBackspaceKey;
        case Qt::Key_Escape:
            return kEscapeKey;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 0;  // moves the focus; no character
        default:
            break;
    }
    // Only the first UTF-16 unit counts: "a" gives 97. Keys that produce no text, such as the
    // arrows, give 0.
    const QString text = key.text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

int mouseButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    // Each modifier sets its own bit, so Shift with Ctrl gives 1 + 2 = 3.
    return (modifiers & Qt::ShiftModifier ? kShiftMask : 0) |
           (modifiers & Qt::ControlModifier ? kCtrlMask : 0) |
           (modifiers & Qt::AltModifier ? kAltMask : 0);
}

}  // namespace normodoc
