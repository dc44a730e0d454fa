// Reading one question bank file whole: only a regular file (links followed, looked
// at again once opened), read-only and shared, and no larger than the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace normodoc {

// Larger bank files are refused unread: two megabytes hold thousands of questions.
constexpr std::size_t kMaxBankFileSize = 2 * 1024 * 1024;

// Fills `bytes` and returns an empty string, or returns why the file was not read,
// in Russian, naming it as `shown`.
std::string readBankFile(const std::string& path, const std::string& shown, std::size_t maxSize,
                         std::string& bytes);

// Why a bank larger than `maxSize` is not read, naming it as `shown`.
std::string bankTooLarge(const std::string& shown, std::size_t maxSize);

// What the program makes of an entry of the bank folder named `fileName` (no folder
// part), on a system whose names ignore letter case or not.
BankNameKind bankNameKind(std::string_view fileName, bool namesIgnoreCase);

// The part of a shown name after its last folder separator.
std::string_view bankFileName(std::string_view shown);

// The one order in which bank files are taken, wherever they come from: by file
// name, byte for byte (so code point order, the same in every locale), then by the
// whole name. A title given twice is the later file's error in this order.
void sortBankFiles(std::vector<BankFileText>& files);

}  // namespace normodoc
