// What a directory holds, to show that something wrote nothing there.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string>
#include <vector>

namespace normodoc::testing {

// One line per entry below `path`, hidden ones included: its relative name, and what
// it is: a link's target, "dir", a regular file's size and SHA-256, or "special". Only
// regular files are read (a FIFO would block). Equal states mean nothing was created,
// removed or changed.
inline std::vector<std::string> directoryState(const QString& path) {
    const QDir root(path);
    std::vector<std::string> state;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo info = it.fileInfo();
        std::string line = root.relativeFilePath(entry).toStdString();
        if (info.isSymLink()) {
            line += " -> " + info.symLinkTarget().toStdString();
        } else if (info.isDir()) {
            line += " dir";
        } else if (info.isFile()) {
            QFile file(entry);
            const QByteArray digest =
                file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                    : QByteArray("unreadable");
            line += ' ' + std::to_string(info.size()) + ' ' + digest.toStdString();
        } else {
            line += " special";
        }
        state.push_back(line);
    }
    std::sort(state.begin(), state.end());
    return state;
}

}  // namespace normodoc::testing
