// The server engine on a machine without libpq, as when the package's recommended
// libpq5 is not installed: browsing a server puts up the data control's box, which
// says that the server needs the package libpq5, with the loader's reason. The CTest
// test view_without_libpq runs it with an empty libpq.so.5 first on the library path,
// which the dynamic loader refuses; on Windows with an empty libpq.dll beside the
// executable, as a damaged installation has it, and the box names the files instead.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "storage/postgres_database.h"
#include "support/fakes.h"
#include "window/main_window.h"

namespace normodoc {
namespace {

#ifdef _WIN32
constexpr const char* kLibrary = "libpq.dll";
constexpr const char* kAdvice[] = {
    "нужны файлы libpq.dll, libssl-3-x64.dll и libcrypto-3-x64.dll в её папке",
    "установите программу заново"};
#else
constexpr const char* kLibrary = "libpq.so.5";
constexpr const char* kAdvice[] = {"нужен пакет libpq5", "apt install libpq5"};
#endif

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(WithoutLibpq, BrowsingAServerSaysThatItNeedsThePackageLibpq5) {
    std::string loader;
    void* libpq = loadLibrary(kLibrary, loader);
    if (libpq != nullptr) unloadLibrary(libpq);
    ASSERT_EQ(libpq, nullptr) << "libpq loads here: run through ctest -R view_without_libpq";

    testing::Doubles doubles;
    PostgresDatabase database("host=127.0.0.1 port=1 dbname=normodoc user=normodoc_reader");
    MainForm f(doubles.services(nullptr, &database));
    f.Form_Load();
    EXPECT_TRUE(doubles.messages.shown.empty()) << "the server was asked before browsing";
    f.userSelect(f.Option10);  // Ускоренный поиск документов: browsing starts
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    const testing::ShownMessage box = doubles.messages.shown[0];
    EXPECT_EQ(box.title, "Просмотреть документы");
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_TRUE(contains(box.text, "библиотека PostgreSQL")) << box.text;
    for (const char* advice : kAdvice) EXPECT_TRUE(contains(box.text, advice)) << box.text;
    // The loader's own words for the administrator, as a paragraph of their own.
    const auto reason = box.text.find("\n\n");
    ASSERT_NE(reason, std::string::npos) << box.text;
    EXPECT_TRUE(contains(box.text.substr(reason), kLibrary)) << box.text;
    EXPECT_TRUE(f.NumLab.caption().empty());

    // Every later attempt says the same: the library is not looked for again until the
    // program starts anew.
    f.userDataMove(f.Data1, DataMove::Next);
    ASSERT_EQ(doubles.messages.shown.size(), 2u);
    EXPECT_EQ(doubles.messages.shown[1].text, box.text);
}

}  // namespace
}  // namespace normodoc
