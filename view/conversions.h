// Between the core's values and Qt's: UTF-8 text and layout colours.
#pragma once

#include <QColor>
#include <QString>
#include <string_view>

#include "window/layout.h"

namespace normodoc {

inline QColor toQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}
inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace normodoc
