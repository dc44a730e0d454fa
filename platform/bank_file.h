// Reading one question bank file whole: only a regular file (links followed, looked
// at again once opened), read-only and shared, and no larger than the limit.
#pragma once

#include <cstddef>
#include <string>

namespace normodoc {

// Larger bank files are refused unread: two megabytes hold thousands of questions.
constexpr std::size_t kMaxBankFileSize = 2 * 1024 * 1024;

// Fills `bytes` and returns an empty string, or returns why the file was not read,
// in Russian, naming it as `shown`.
std::string readBankFile(const std::string& path, const std::string& shown, std::size_t maxSize,
                         std::string& bytes);

}  // namespace normodoc
