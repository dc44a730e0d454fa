/*
 * Collects the entries of the "banks" folder under the data directory, finding the folder whatever
 * its letter case, and gives its path for display. Each call looks at the disk again, so nothing
 * is kept between calls.
 */
#include "storage/bank_folder.h"

#include <QFileInfo>

#include "platform/bank_file.h"
#include "platform/system.h"
#include "storage/data_files.h"

namespace normodoc {

std::vector<BankFileText> BankFolder::readAll() {
    std::vector<BankFileText> out;
    const QString folder = findCaseInsensitive(dataDir_, QStringLiteral("banks"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return out;
    const QDir dir(folder);
    // No sorting here, as sortBankFiles sets the order at the end.
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        BankFileText file;
        const QString path = dir.filePath(name);
        file.name = QDir::toNativeSeparators(path).toStdString();
        file.kind = bankNameKind(name.toStdString(), fileNamesIgnoreCase());
        // A failed read does not drop the entry: it stays in the result with its error.
        if (file.kind == BankNameKind::Bank) {
            file.error = readBankFile(path.toStdString(), file.name, kMaxBankFileSize, file.bytes);
        } else if (QFileInfo(path).isDir()) {
            // A folder of another name is no file left unread.
            continue;
        }
        out.push_back(std::move(file));
    }
    sortBankFiles(out);
    return out;
}

// With no folder found, this is the path where it would stand.
std::string BankFolder::folder() const {
    const QString found = findCaseInsensitive(dataDir_, QStringLiteral("banks"));
    const QString path = found.isEmpty() ? dataDir_.filePath(QStringLiteral("banks")) : found;
    return QDir::toNativeSeparators(QDir::cleanPath(path)).toStdString();
}

}  // namespace normodoc
