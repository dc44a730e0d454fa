// What a directory holds, to show that something wrote nothing there.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <string>
#include <vector>

namespace normodoc::testing {

// One line per entry below `path`, hidden ones included: its relative name, and for a
// file a digest of its bytes. Equal states mean nothing was created, removed or changed.
inline std::vector<std::string> directoryState(const QString& path) {
    const QDir root(path);
    std::vector<std::string> state;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        std::string line = root.relativeFilePath(entry).toStdString();
        QFile file(entry);
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly)) {
            line += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                              .toHex()
                              .toStdString();
        }
        state.push_back(line);
    }
    std::sort(state.begin(), state.end());
    return state;
}

}  // namespace normodoc::testing
