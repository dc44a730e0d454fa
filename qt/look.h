// The program's look: the classic style and palette, and the design font.
#pragma once

#include <QFont>
#include <QIcon>

#include "qt/conversions.h"

class QApplication;
class QStyle;

namespace normodoc {

// The classic "Windows" style and a palette with the grey of the panels.
void applyApplicationLook(QApplication& app);

// The classic "Windows" style as the program draws it, a new object for the caller;
// null where the toolkit has no such style.
QStyle* createDesignStyle();

// "MS Sans Serif" 8.25 pt where the face is installed, else a narrow sans with
// Cyrillic at the same 11 pixels.
QFont designFont(bool bold);

// The program's icon, drawn at each size from 16 to 256 pixels.
QIcon programIcon();

}  // namespace normodoc
