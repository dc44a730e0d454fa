// The program's look: the classic style and palette, and the design font.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <QString>

class QApplication;
class QStyle;

namespace normodoc {

// The classic "Windows" style and a palette with the grey of the panels.
void applyApplicationLook(QApplication& app);

// The palette the desktop gave the program (its theme: dark, high contrast...), which
// applyApplicationLook replaced with the design's; the application's palette when that
// was never applied. For windows that are no part of the fixed design.
QPalette desktopPalette();

// The classic "Windows" style as the program draws it, a new object for the caller;
// null where the toolkit has no such style.
QStyle* createDesignStyle();

// "MS Sans Serif" 8.25 pt where the face is installed, else a narrow sans with
// Cyrillic at the same 11 pixels.
QFont designFont(bool bold);

// When the window, `size` in design pixels, is larger at the primary screen's scale
// than the screen's available area: the QT_SCALE_FACTOR that gives the largest scale,
// in steps of a quarter and not below 1, at which it fits. Otherwise 0.
double fittingScaleFactor(QSize size);

// The program's icon, drawn at each size from 16 to 256 pixels.
QIcon programIcon();

// The picture of a PNG file, read as PNG: a reader left to guess the format would
// first load every image format plugin to ask it. Null when it cannot be read.
QImage readPng(const QString& path);

}  // namespace normodoc
