#include "storage/data_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#ifndef NORMODOC_RELATIVE_DATADIR
#define NORMODOC_RELATIVE_DATADIR "../share/normodoc"
#endif

namespace normodoc {

QDir programDataDir() {
    const QDir binDir(QCoreApplication::applicationDirPath());
    const QDir installed(binDir.filePath(QStringLiteral(NORMODOC_RELATIVE_DATADIR)));
    if (installed.exists()) return QDir(installed.canonicalPath());
    return binDir;
}

bool isBareFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString findCaseInsensitive(const QDir& dir, const QString& bareName) {
    if (!isBareFileName(bareName)) return {};
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    if (entries.contains(bareName)) return dir.filePath(bareName);
    for (const QString& entry : entries) {
        if (entry.compare(bareName, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    // A folder that may be entered but not listed still opens the exact spelling.
    const QFileInfo exact(dir.filePath(bareName));
    if (exact.exists() || exact.isSymLink()) return exact.filePath();
    return {};
}

}  // namespace normodoc
