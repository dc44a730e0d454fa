// The bank folder of a data directory in a Russian folder: which entries it reads (a
// Russian name; "*.GIFT" on Windows only, where names ignore letter case; never a
// hidden one), which it lists unread for their names, in bank order, and each entry
// that is no regular file refused for what it is.
#include "storage/bank_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace normodoc {
namespace {

struct Entry {
    QString name;       // in banks/
    std::string says;   // a part of the error; empty: read
    std::string bytes;  // when read
    BankNameKind kind = BankNameKind::Bank;
};

void write(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

TEST(BankFolder, ReadsTheGiftEntriesInNameOrderAndRefusesWhatIsNoFile) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(QStringLiteral("Флешка депо"));
    const QString banks = data + QStringLiteral("/banks");
    ASSERT_TRUE(QDir().mkpath(banks + QStringLiteral("/x.gift")));
    const std::string wheels = "$CATEGORY: Колесные пары\r\n";
    const std::string brakes = "$CATEGORY: Автоматические тормоза\n";
    write(banks + QStringLiteral("/Колёса.gift"), wheels);
    write(banks + QStringLiteral("/Тормоза.GIFT"), brakes);
    write(banks + QStringLiteral("/Заметки.txt"), "-");
    write(banks + QStringLiteral("/Колёса.gift.bak"), wheels);
    write(banks + QStringLiteral("/._Колёса.gift"), "\0\5\26\7");
    ASSERT_TRUE(QDir().mkpath(banks + QStringLiteral("/Старые")));
#ifdef _WIN32
    // A device name, which Windows opens as the device wherever the path points; only
    // the \\?\ form makes a file of that name (as a copy from elsewhere may bring).
    const std::wstring device =
        L"\\\\?\\" + QDir::toNativeSeparators(banks + QStringLiteral("/con.gift")).toStdWString();
    const HANDLE h = CreateFileW(device.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    const std::vector<Entry> expected = {
        {QStringLiteral("._Колёса.gift"), "", "", BankNameKind::Hidden},
        {QStringLiteral("con.gift"), "не обычный файл", ""},
        {QStringLiteral("x.gift"), "папка", ""},
        {QStringLiteral("Заметки.txt"), "", "", BankNameKind::NotGift},
        {QStringLiteral("Колёса.gift"), "", wheels},
        {QStringLiteral("Колёса.gift.bak"), "", "", BankNameKind::NotGift},
        {QStringLiteral("Тормоза.GIFT"), "", brakes},
    };
#else
    ASSERT_EQ(::mkfifo(QFile::encodeName(banks + QStringLiteral("/pipe.gift")).constData(), 0600),
              0);
    const std::vector<Entry> expected = {
        {QStringLiteral("._Колёса.gift"), "", "", BankNameKind::Hidden},
        {QStringLiteral("pipe.gift"), "не обычный файл", ""},
        {QStringLiteral("x.gift"), "папка", ""},
        {QStringLiteral("Заметки.txt"), "", "", BankNameKind::NotGift},
        {QStringLiteral("Колёса.gift"), "", wheels},
        {QStringLiteral("Колёса.gift.bak"), "", "", BankNameKind::NotGift},
        {QStringLiteral("Тормоза.GIFT"), "", "", BankNameKind::NotGift},
    };
#endif

    BankFolder folder{QDir(data)};
    const std::vector<BankFileText> files = folder.readAll();
    std::vector<std::string> names;
    for (const BankFileText& file : files) names.push_back(file.name);
    std::vector<std::string> expectedNames;
    for (const Entry& e : expected) {
        expectedNames.push_back(QDir::toNativeSeparators(banks + "/" + e.name).toStdString());
    }
    ASSERT_EQ(names, expectedNames);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(files[i].kind, expected[i].kind);
        if (expected[i].says.empty()) {
            EXPECT_EQ(files[i].error, "");
            EXPECT_EQ(files[i].bytes, expected[i].bytes);
        } else {
            EXPECT_NE(files[i].error.find(expected[i].says), std::string::npos) << files[i].error;
            EXPECT_NE(files[i].error.find(files[i].name), std::string::npos) << files[i].error;
            EXPECT_TRUE(files[i].bytes.empty());
        }
    }
#ifdef _WIN32
    DeleteFileW(device.c_str());
#endif
}

// A folder copied from Windows may come as "Banks" or "BANKS": it is the bank folder
// still, on every system.
TEST(BankFolder, IsFoundWhateverTheLetterCaseOfItsName) {
    for (const QString& name : {QStringLiteral("Banks"), QStringLiteral("BANKS")}) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir(name));
        write(root.filePath(name + QStringLiteral("/kp.gift")), "$CATEGORY: Колесные пары\n");
        BankFolder folder{QDir(root.path())};
        const std::vector<BankFileText> files = folder.readAll();
        ASSERT_EQ(files.size(), 1u) << name.toStdString();
        EXPECT_EQ(files[0].bytes, "$CATEGORY: Колесные пары\n");
        EXPECT_EQ(folder.folder(), QDir::toNativeSeparators(root.filePath(name)).toStdString());
    }
}

}  // namespace
}  // namespace normodoc
