// Finds and loads the printing module on first use.
#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include "helpviewer/print_module.h"

namespace normodoc {

// Where the program looks for the printing module, in order: its installed module
// directory as seen from the executable's, then the executable's own directory (as in
// a build tree). Absolute paths only: never the current directory, never a bare name
// left to the dynamic loader's search.
QStringList printModuleDirs();

class PrintLoader {
  public:
    // Looks in dirs, in order; relative ones are passed over.
    explicit PrintLoader(QStringList dirs);

    // The module's entry, loading the module on the first call. Null when it is not
    // found, cannot be loaded or lacks the entry; problem then says why, in Russian.
    PrintEntry entry(QString& problem);

  private:
    QStringList dirs_;
    QLibrary library_;
    PrintEntry entry_ = nullptr;
};

}  // namespace normodoc
