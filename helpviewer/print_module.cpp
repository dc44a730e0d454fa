/*
 * Runs a modal print dialog on a local printer object, then hands that same configured printer to
 * the caller's drawing callback.
 */
#include "helpviewer/print_module.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <type_traits>

// C linkage keeps the exported symbol unmangled, so it matches kPrintEntryName.
extern "C" Q_DECL_EXPORT bool normodoc_print(QWidget* parent, const QString& title,
                                             normodoc::PrintPages print, const void* context) {
    // Declared before the dialog, which keeps a pointer to it; it dies on return, so print must
    // not retain it.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted) return false;
    print(context, printer);
    return true;
}

// The entry has the type the loader casts it to.
static_assert(std::is_same_v<decltype(&normodoc_print), normodoc::PrintEntry>);
