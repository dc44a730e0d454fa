// The table of bank files read as the window and the checker read them, in whatever
// locale this run has (the tests run it in C and in ru_RU.UTF-8): the order, every
// file's verdict with its line, what it is named for, and each topic's questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "platform/bank_file.h"
#include "platform/system.h"
#include "quiz/bank_set.h"
#include "quiz/topics.h"
#include "support/bank_table.h"

namespace normodoc {
namespace {

// As a desktop program's toolkit does at its start: the locale of the environment.
const bool kLocaleTaken = std::setlocale(LC_ALL, "") != nullptr;

TEST(BankLocale, IsTheOneThisRunAskedFor) {
    const char* asked = std::getenv("NORMODOC_EXPECT_LOCALE");
    if (asked == nullptr) GTEST_SKIP() << "no locale asked for";
    ASSERT_TRUE(kLocaleTaken);
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), asked);
    // The locale really reads a decimal comma, as strtod did in the window.
    if (std::string(asked).starts_with("ru_RU")) {
        EXPECT_EQ(std::strtod("0,5", nullptr), 0.5);
    }
}

std::vector<BankFileText> tableFiles() {
    std::vector<BankFileText> files;
    for (const auto& entry : std::filesystem::directory_iterator(NORMODOC_BANK_TABLE "/banks")) {
        BankFileText& file = files.emplace_back();
        // As UTF-8, as the program names files, whatever the system's code page.
        const auto utf8 = [](const std::u8string& s) { return std::string(s.begin(), s.end()); };
        file.name = utf8(entry.path().u8string());
        file.kind = bankNameKind(utf8(entry.path().filename().u8string()), fileNamesIgnoreCase());
        if (file.kind == BankNameKind::Bank) {
            file.error = readBankFile(file.name, file.name, kMaxBankFileSize, file.bytes);
        }
    }
    // The folder's own order is no order: the set must make its own.
    std::reverse(files.begin(), files.end());
    return files;
}

bool has(const std::vector<BankMessage>& got, const testing::ExpectedMessage& e) {
    return std::any_of(got.begin(), got.end(), [&](const BankMessage& m) {
        return m.line == e.line && m.text.find(e.part) != std::string::npos;
    });
}

TEST(BankTable, ReadsAsTheTableSays) {
    const testing::BankTable table = testing::readBankTable(NORMODOC_BANK_TABLE "/expected.txt");
    ASSERT_FALSE(table.files.empty());
    const BankSet set = readBankSet(tableFiles(), kBankTopics, kBuiltInTopic);
    ASSERT_EQ(set.files.size(), table.files.size());
    for (std::size_t i = 0; i < set.files.size(); ++i) {
        const BankFileVerdict& got = set.files[i];
        const testing::ExpectedFile& want = table.files[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(std::string(bankFileName(got.name)), want.name);
        EXPECT_EQ(got.kind, want.kind);
        ASSERT_EQ(got.reading.errors.empty(), want.errors.empty());
        if (!want.errors.empty()) {
            EXPECT_EQ(got.reading.errors.front().line, want.errors.front().line);
            EXPECT_NE(got.reading.errors.front().text.find(want.errors.front().part),
                      std::string::npos)
                << got.reading.errors.front().text;
        }
        EXPECT_EQ(got.reading.warnings.size(), want.warnings.size());
        for (const auto& w : want.warnings) EXPECT_TRUE(has(got.reading.warnings, w)) << w.part;
        for (std::string_view topic : kBankTopics) {
            const bool concerns =
                std::find(want.concerns.begin(), want.concerns.end(), topic) != want.concerns.end();
            EXPECT_EQ(got.concerns(topic) && !got.reading.errors.empty(), concerns) << topic;
        }
        EXPECT_EQ(got.topicUntold(), want.untold);
    }
    ASSERT_EQ(set.topics.size(), table.topics.size());
    for (std::size_t i = 0; i < set.topics.size(); ++i) {
        EXPECT_EQ(set.topics[i].topic, table.topics[i].first);
        EXPECT_EQ(set.topics[i].questions.size(), table.topics[i].second);
    }
}

}  // namespace
}  // namespace normodoc
