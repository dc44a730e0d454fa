// The inputs the database fuzzer has found faults with, kept in tests/data/database/:
// each opens or is refused with a reason of the program's own naming the file, and
// leaves nothing beside it.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTemporaryDir>
#include <map>

#include "fuzz/read_database.h"

namespace normodoc {
namespace {

// What the kept cases are, as seen in their bytes.
const std::map<std::string, std::string> kReasons = {
    // A schema format number of 0xBED0BED0 at offset 44.
    {"unknown-schema-format.mdb",
     "Не удаётся открыть базу данных «DOCUMENT.MDB»: версия формата файла программе "
     "неизвестна."},
    // The same, with the write version of a write-ahead-log file.
    {"unknown-schema-format-wal-flag.mdb",
     "Не удаётся открыть базу данных «DOCUMENT.MDB»: версия формата файла программе "
     "неизвестна."},
    // A record whose header gives a value longer than the engine's limit.
    {"value-too-big.mdb",
     "Не удаётся прочитать запись базы данных «DOCUMENT.MDB»: значение в записи больше, чем "
     "программа может прочитать."},
};

TEST(DatabaseFuzzCases, EachOpensOrIsRefusedWithAReasonAndWritesNothing) {
    QDirIterator cases(QStringLiteral(NORMODOC_DATABASE_CASES_DIR), QDir::Files);
    int seen = 0;
    while (cases.hasNext()) {
        const QString path = cases.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTemporaryDir dir;
        const fuzz::ReadOutcome out = fuzz::readDatabase(QDir(dir.path()), file.readAll());
        EXPECT_EQ(out.entries, std::vector<std::string>{"DOCUMENT.MDB"});
        EXPECT_TRUE(out.opened || !out.error.empty());
        if (!out.error.empty()) {
            EXPECT_NE(out.error.find("«DOCUMENT.MDB»"), std::string::npos) << out.error;
            EXPECT_TRUE(fuzz::ownWords(out.error)) << out.error;
        }
        const auto known = kReasons.find(cases.fileName().toStdString());
        if (known != kReasons.end()) {
            EXPECT_EQ(out.error, known->second) << out.error;
        }
        ++seen;
    }
    EXPECT_GE(seen, static_cast<int>(kReasons.size()));
}

}  // namespace
}  // namespace normodoc
