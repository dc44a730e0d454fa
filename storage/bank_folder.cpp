#include "storage/bank_folder.h"

#include <QFileInfo>

#include "platform/bank_file.h"
#include "platform/system.h"
#include "storage/data_files.h"
#include "storage/storage_system.h"

namespace normodoc {

std::vector<BankFileText> BankFolder::readAll() {
    std::vector<BankFileText> out;
    const QString folder = findCaseInsensitive(dataDir_, QStringLiteral("banks"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return out;
    const QDir dir(folder);
    QDir::Filters entries = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    if (fileNameCase() == Qt::CaseSensitive) entries |= QDir::CaseSensitive;
    const QStringList names = dir.entryList({QStringLiteral("*.gift")}, entries, QDir::Name);
    for (const QString& name : names) {
        BankFileText file;
        const QString path = dir.filePath(name);
        file.name = QDir::toNativeSeparators(path).toStdString();
        file.error = readBankFile(path.toStdString(), file.name, kMaxBankFileSize, file.bytes);
        out.push_back(std::move(file));
    }
    return out;
}

}  // namespace normodoc
