// Where the program's data files are found: its own data directory, never the current
// one, and a bare file name matched there regardless of letter case.
#pragma once

#include <QDir>
#include <QString>

namespace normodoc {

// The program's own data directory: the installed one where the program runs from
// its installed place, otherwise the directory of the executable (a build tree).
// Never the current directory.
QDir programDataDir();

// Whether `name` is a bare file name: not empty, no separator, not "." or "..".
bool isBareFileName(const QString& name);

// Finds the entry of the directory with the bare name, the exact spelling first, then
// ignoring letter case, so that "Alsn.hlp" and "ALSN.hlp" name the same file. Entries
// of every kind count, so that a folder or a pipe of that name can be reported as what
// it is. In a folder that may not be listed only the exact spelling is found. Returns
// the full path, or empty (also for a name that is not bare).
QString findCaseInsensitive(const QDir& dir, const QString& bareName);

}  // namespace normodoc
