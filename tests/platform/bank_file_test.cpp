// Reading a bank file whole: only a regular file, never past the limit, and what it
// names for every other thing a path can be.
#include "platform/bank_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace normodoc {
namespace {

namespace fs = std::filesystem;

struct BankFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes the path, or leaves it missing
    std::string says;                           // empty: read whole
};

void PrintTo(const BankFileCase& c, std::ostream* os) {
    *os << c.name;
}

class BankFileRead : public ::testing::TestWithParam<BankFileCase> {};

TEST_P(BankFileRead, ReadsARegularFileWithinTheLimitOnly) {
    const fs::path dir =
        fs::temp_directory_path() /
        ("normodoc-bank-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const fs::path path = dir / "b.gift";
    GetParam().make(path);
    std::string bytes = "left over";
    const std::string error = readBankFile(path.string(), "b.gift", kMaxBankFileSize, bytes);
    if (GetParam().says.empty()) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(bytes, "$CATEGORY: Колесные пары\r\n");
    } else {
        EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
        EXPECT_NE(error.find("b.gift"), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
    }
    fs::remove_all(dir);
}

void write(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "$CATEGORY: Колесные пары\r\n";
}

std::vector<BankFileCase> cases() {
    std::vector<BankFileCase> c = {
        BankFileCase{"regular", write, ""},
        BankFileCase{"missing", [](const fs::path&) {}, "не найден"},
        BankFileCase{"folder", [](const fs::path& p) { fs::create_directory(p); }, "папка"},
        // Ten megabytes, a hole on disk: refused by its size, never read.
        BankFileCase{"ten_megabytes",
                     [](const fs::path& p) {
                         std::ofstream(p, std::ios::binary).close();
                         fs::resize_file(p, 10u * 1024 * 1024);
                     },
                     "больше 2 МБ"},
        BankFileCase{"one_byte_over",
                     [](const fs::path& p) {
                         std::ofstream(p, std::ios::binary).close();
                         fs::resize_file(p, kMaxBankFileSize + 1);
                     },
                     "больше 2 МБ"}};
#ifndef _WIN32
    // Links and pipes as POSIX makes them; Wine makes neither.
    c.push_back({"link_to_regular",
                 [](const fs::path& p) {
                     write(p.parent_path() / "target");
                     fs::create_symlink(p.parent_path() / "target", p);
                 },
                 ""});
    c.push_back({"fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "не обычный файл"});
#endif
    return c;
}

// The limit is the largest size read: a bank of exactly 2 MB is read whole.
TEST(BankFileLimit, AFileOfExactlyTheLimitIsRead) {
    const fs::path path = fs::temp_directory_path() / "normodoc-bank-limit.gift";
    write(path);
    fs::resize_file(path, kMaxBankFileSize);
    std::string bytes;
    EXPECT_EQ(readBankFile(path.string(), "b.gift", kMaxBankFileSize, bytes), "");
    EXPECT_EQ(bytes.size(), kMaxBankFileSize);
    EXPECT_TRUE(bytes.starts_with("$CATEGORY: Колесные пары\r\n"));
    fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BankFileRead, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace normodoc
