// Printing lives in a module of its own, the only part of the program that links Qt
// Print Support. The help viewer loads it on the first print, so that the program
// starts without that library and its relocations.
#pragma once

class QPagedPaintDevice;
class QString;
class QWidget;

namespace normodoc {

// Draws the pages onto the chosen printer; context is the caller's own.
using PrintPages = void (*)(const void* context, QPagedPaintDevice& printer);

// The module's one entry: asks for a printer in a dialog with the given title over
// parent and, once the user accepts it, prints to it with print(context, printer).
// True when it printed, false when the user cancelled.
using PrintEntry = bool (*)(QWidget* parent, const QString& title, PrintPages print,
                            const void* context);

// The name under which the module exports PrintEntry.
inline constexpr char kPrintEntryName[] = "normodoc_print";

}  // namespace normodoc
