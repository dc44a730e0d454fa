/*
 * Reads one bank file whole into memory, or returns a Russian sentence saying why not, and settles
 * by name alone which folder entries are banks and in what order they are taken. The read looks at
 * the path, looks again at what was opened, then counts the bytes as they arrive, so each step
 * catches a change since the one before. An empty result means success; after a refusal bytes is
 * empty.
 */
#include "platform/bank_file.h"

#include <algorithm>

#include "platform/system.h"

namespace normodoc {
namespace {

std::string notRegular(const std::string& shown, FileKind kind) {
    if (kind == FileKind::Directory) return "«" + shown + "» — папка, а не файл банка вопросов.";
    return "«" + shown + "» — не обычный файл (канал, сокет или устройство).";
}

}  // namespace

std::string bankTooLarge(const std::string& shown, std::size_t maxSize) {
    return "Файл «" + shown + "» больше " + std::to_string(maxSize / (1024 * 1024)) +
           " МБ: такой банк вопросов не читается.";
}

std::string readBankFile(const std::string& path, const std::string& shown, std::size_t maxSize,
                         std::string& bytes) {
    bytes.clear();
    FileStatus status;
    if (const FileError e = fileStatus(path, status); e != FileError::None) {
        return e == FileError::Denied ? "Файл «" + shown + "» не читается: нет права на чтение."
                                      : "Файл «" + shown + "» не найден.";
    }
    // Checked before the open, so that a folder or a pipe is refused by its kind without being
    // opened.
    if (status.kind != FileKind::Regular) return notRegular(shown, status.kind);
    const ReadOnlyFile file(path);
    switch (file.error()) {
        case FileError::None:
            break;
        case FileError::Denied:
            return "Файл «" + shown + "» не открывается: нет права на чтение.";
        case FileError::Busy:
            return "Файл «" + shown + "» не открывается: он занят другой программой.";
        case FileError::Failed:
            return "Файл «" + shown + "» не открывается.";
    }
    // Starts from the earlier answer, because status() leaves its argument alone when it cannot
    // tell.
    FileStatus opened = status;
    file.status(opened);
    if (opened.kind != FileKind::Regular) return notRegular(shown, opened.kind);
    const std::string tooLarge = bankTooLarge(shown, maxSize);
    if (opened.size > maxSize) return tooLarge;
    // One byte past the limit tells a file that grew since it was looked at.
    bytes.resize(static_cast<std::size_t>(opened.size) + 1);
    std::size_t got = 0;
    // A read may give fewer bytes than asked, so the next one goes on from got. With a limit and a
    // size of 10 the buffer holds 11, and an 11th byte refuses the file.
    while (got < bytes.size()) {
        const long long n = file.read(bytes.data() + got, bytes.size() - got, got);
        if (n < 0) {
            bytes.clear();
            return "Файл «" + shown + "» не читается.";
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got > maxSize) {
            bytes.clear();
            return tooLarge;
        }
    }
    // Drops the spare byte, and more if the file has shrunk.
    bytes.resize(got);
    return {};
}

BankNameKind bankNameKind(std::string_view fileName, bool namesIgnoreCase) {
    if (fileName.starts_with('.')) return BankNameKind::Hidden;
    constexpr std::string_view kExtension = ".gift";
    // Also keeps the subtraction below from wrapping round on a short name.
    if (fileName.size() <= kExtension.size()) return BankNameKind::NotGift;
    const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
    const bool same = std::equal(tail.begin(), tail.end(), kExtension.begin(), [&](char a, char b) {
        // Folds ASCII letters of the name alone, as kExtension is already lower case: "kp.GIFT" is
        // a bank only where case is ignored.
        if (namesIgnoreCase && a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        return a == b;
    });
    return same ? BankNameKind::Bank : BankNameKind::NotGift;
}

std::string_view bankFileName(std::string_view shown) {
    const std::size_t slash = shown.find_last_of("/\\");
    return slash == std::string_view::npos ? shown : shown.substr(slash + 1);
}

void sortBankFiles(std::vector<BankFileText>& files) {
    std::stable_sort(files.begin(), files.end(), [](const BankFileText& a, const BankFileText& b) {
        const std::string_view x = bankFileName(a.name), y = bankFileName(b.name);
        // "z/a.gift" comes before "b/c.gift"; the folder counts only between equal file names.
        return x != y ? x < y : a.name < b.name;
    });
}

}  // namespace normodoc
