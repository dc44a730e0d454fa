// The codes the window's key and mouse handlers receive, and Qt's input turned into
// them.
#pragma once

#include <Qt>

class QKeyEvent;

namespace normodoc {

// Character codes of keys without a printable character (Enter: MainForm::EnterKey).
inline constexpr int kBackspaceKey = 8;
inline constexpr int kEscapeKey = 27;

// The Button argument of a mouse handler.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// Bits of the Shift argument of a mouse handler.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// The character code of a key as the handlers see it; 0 for keys without one.
int characterCode(const QKeyEvent& key);
// 0 for a button the handlers have no code for.
int mouseButtonCode(Qt::MouseButton button);
int shiftCode(Qt::KeyboardModifiers modifiers);

}  // namespace normodoc
