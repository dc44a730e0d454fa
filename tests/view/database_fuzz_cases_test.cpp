// The inputs the database fuzzer has found faults with, kept in tests/data/database/:
// each opens or is refused with a reason of the program's own naming the file, and
// leaves nothing beside it.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTemporaryDir>

#include "fuzz/read_database.h"

namespace normodoc {
namespace {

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
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace normodoc
