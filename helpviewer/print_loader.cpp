/*
 * Turns a list of directories into the print entry point by search, load and resolve, with a
 * separate message for a failure at each stage. Only success is kept: after a failure the next
 * call searches the disk again, so a module installed meanwhile can be found.
 */
#include "helpviewer/print_loader.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/system.h"

// NORMODOC_RELATIVE_MODULEDIR and NORMODOC_PRINT_MODULE come from the build.

namespace normodoc {

QStringList printModuleDirs() {
    const QDir binDir(QCoreApplication::applicationDirPath());
    // cleanPath folds ".." by text alone: /opt/a/bin joined with ../lib becomes /opt/a/lib.
    return {QDir::cleanPath(binDir.filePath(QStringLiteral(NORMODOC_RELATIVE_MODULEDIR))),
            binDir.absolutePath()};
}

PrintLoader::PrintLoader(QStringList dirs) : dirs_(std::move(dirs)) {}

PrintEntry PrintLoader::entry(QString& problem) {
    if (entry_ != nullptr) return entry_;
    const QString name = QStringLiteral(NORMODOC_PRINT_MODULE);
    QString path;
    for (const QString& dir : dirs_) {
        if (QDir::isRelativePath(dir)) continue;
        const QString candidate = QDir(dir).filePath(name);
        // The first regular file ends the search even if it then fails to load; later directories
        // are no fallback.
        if (isRegularFile(candidate.toStdString())) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        QStringList shown;
        for (const QString& dir : dirs_) shown << QDir::toNativeSeparators(dir);
        problem = QStringLiteral("Печать недоступна: не найден модуль печати %1 (искали в %2).")
                      .arg(name, shown.join(QStringLiteral(", ")));
        return nullptr;
    }
    library_.setFileName(path);
    if (!library_.load()) {
        problem = QStringLiteral("Печать недоступна: не удалось загрузить модуль печати %1: %2")
                      .arg(QDir::toNativeSeparators(path), library_.errorString());
        return nullptr;
    }
    entry_ = reinterpret_cast<PrintEntry>(library_.resolve(kPrintEntryName));
    if (entry_ == nullptr) {
        problem = QStringLiteral("Печать недоступна: в модуле печати %1 нет функции %2.")
                      .arg(QDir::toNativeSeparators(path), QLatin1String(kPrintEntryName));
        // entry_ is still null here, so the next call sets the file name and loads afresh.
        library_.unload();
    }
    return entry_;
}

}  // namespace normodoc
