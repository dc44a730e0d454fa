// The program's look: the classic style and palette, and the design font.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

#include "window/layout.h"

class QApplication;

namespace normodoc {

// The classic "Windows" style and a palette with the grey of the panels.
void applyApplicationLook(QApplication& app);

// "MS Sans Serif" 8.25 pt where the face is installed, else a narrow sans with
// Cyrillic at the same 11 pixels.
QFont designFont(bool bold);

inline QColor toQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}
inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace normodoc
