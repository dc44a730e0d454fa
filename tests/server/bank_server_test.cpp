// The question banks on the server: the table of bank files (tests/data/banks/table)
// published as rows and read back by the same reader as from the folder, with the
// same verdicts; which source a topic takes when both have banks; the box when the
// server cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cluster.h"
#include "quiz/bank_set.h"
#include "quiz/topics.h"
#include "storage/server_banks.h"
#include "support/bank_table.h"
#include "support/fakes.h"
#include "window/main_window.h"

namespace normodoc {
namespace {

using testing::Cluster;
using testing::fileBytes;
using testing::hex;

// A bank table of its own in a new schema; `rows` are name and bytes.
std::string bankTable(Cluster& c, const std::vector<std::pair<std::string, std::string>>& rows) {
    const std::string schema = c.newSchema();
    const std::string table = schema + "." + kBankTable;
    c.exec("CREATE TABLE " + table +
           " (name text PRIMARY KEY, body bytea NOT NULL); GRANT SELECT ON " + table +
           " TO normodoc_reader");
    for (const auto& [name, bytes] : rows) {
        c.exec("INSERT INTO " + table + " VALUES ('" + name + "', decode('" + hex(bytes) +
               "', 'hex'))");
    }
    return table;
}

// Every entry of the table's folder as a row named by its file name, as publishing
// the folder would leave them (and the entries of other names too, which a server
// must tell as the folder does).
std::vector<std::pair<std::string, std::string>> tableRows() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& entry : std::filesystem::directory_iterator(NORMODOC_BANK_TABLE "/banks")) {
        const std::u8string name = entry.path().filename().u8string();
        rows.emplace_back(std::string(name.begin(), name.end()), fileBytes(entry.path()));
    }
    return rows;
}

// The topic's line in the topic box.
int line(std::string_view topic) {
    const auto it = std::find(kTopics.begin(), kTopics.end(), topic);
    EXPECT_NE(it, kTopics.end()) << topic;
    return static_cast<int>(it - kTopics.begin());
}

const char* const kFewQuestions =
    "$CATEGORY: Тормоза\n\n::Т1::Первый?{=да ~нет}\n\n::Т2::Второй?{=да ~нет}\n";

TEST(ServerBanks, TheTableOfBankFilesReadsFromRowsAsFromTheFolder) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    const std::string table = bankTable(c, tableRows());
    const testing::BankTable want = testing::readBankTable(NORMODOC_BANK_TABLE "/expected.txt");
    ASSERT_FALSE(want.files.empty());
    PostgresDatabase server(c.reader());
    BankFolder none{QDir(QStringLiteral("/nonexistent"))};
    ServerBanks banks(server, none, table);
    const BankSet set = readBankSet(banks.readAll(), kBankTopics, kBuiltInTopic);
    EXPECT_EQ(banks.failure(), "");
    ASSERT_EQ(set.files.size(), want.files.size());
    for (std::size_t i = 0; i < set.files.size(); ++i) {
        SCOPED_TRACE(want.files[i].name);
        // The row's name stands where the file's path would.
        EXPECT_EQ(set.files[i].name, want.files[i].name);
        EXPECT_EQ(set.files[i].kind, want.files[i].kind);
        const auto& errors = set.files[i].reading.errors;
        ASSERT_EQ(errors.empty(), want.files[i].errors.empty());
        if (!errors.empty()) {
            EXPECT_EQ(errors.front().line, want.files[i].errors.front().line);
            EXPECT_NE(errors.front().text.find(want.files[i].errors.front().part),
                      std::string::npos)
                << errors.front().text;
        }
    }
    ASSERT_EQ(set.topics.size(), want.topics.size());
    for (const auto& [topic, count] : want.topics) {
        ASSERT_NE(set.topic(topic), nullptr) << topic;
        EXPECT_EQ(set.topic(topic)->questions.size(), count) << topic;
    }
}

// The window choosing topics of the table through the server: the box names the row
// with its error as it names a file, and a good topic runs.
TEST(ServerBanks, TheWindowTellsARowsErrorAndRunsTheGoodRows) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    const std::string table = bankTable(c, tableRows());
    const testing::BankTable want = testing::readBankTable(NORMODOC_BANK_TABLE "/expected.txt");
    PostgresDatabase server(c.reader());
    BankFolder none{QDir(QStringLiteral("/nonexistent"))};
    ServerBanks banks(server, none, table);
    testing::Doubles d;
    MainForm form({d.help, d.messages, d.random, d.clock, d.screen, d.app, d.database, &banks});
    form.Form_Load();
    form.userSelect(form.Option12);
    form.userSelect(form.Option16);
    for (const testing::ExpectedFile& file : want.files) {
        if (file.errors.empty() || file.concerns.empty()) continue;
        SCOPED_TRACE(file.name);
        const std::size_t before = d.messages.shown.size();
        form.userChoose(form.Razdel, line(file.concerns.front()));
        ASSERT_EQ(d.messages.shown.size(), before + 1);
        const std::string& shown = d.messages.shown.back().text;
        const std::string named =
            "Файл «" + file.name + "», строка " + std::to_string(file.errors[0].line) + ": ";
        EXPECT_NE(shown.find(named), std::string::npos) << shown;
        EXPECT_NE(shown.find(file.errors[0].part), std::string::npos) << shown;
    }
    for (const auto& [topic, count] : want.topics) {
        if (count < 4) continue;
        form.userChoose(form.Razdel, line(topic));
        EXPECT_EQ(form.HighQuestion, static_cast<int>(count)) << topic;
        EXPECT_GE(form.VarOtvet.listCount(), 2) << topic;
    }
}

// The server's banks are the depot's: the folder counts only when the server has none.
TEST(ServerBanks, TheFolderCountsOnlyWhenTheServerHasNoBank) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    PostgresDatabase server(c.reader());
    BankFolder folder{QDir(QStringLiteral(NORMODOC_BANK_TABLE))};
    const std::size_t folderFiles = folder.readAll().size();
    struct Case {
        const char* what;
        std::string table;
        std::size_t files;
        bool fromServer;
    };
    const Case cases[] = {
        {"rows on the server", bankTable(c, {{"т.gift", kFewQuestions}}), 1, true},
        {"an empty table", bankTable(c, {}), folderFiles, false},
        {"no table", c.newSchema() + "." + kBankTable, folderFiles, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ServerBanks banks(server, folder, k.table);
        EXPECT_EQ(banks.readAll().size(), k.files);
        EXPECT_EQ(banks.failure(), "");
        // Only the server's banks say where they came from, naming the folder unread.
        EXPECT_EQ(
            banks.source().find("«" + folder.folder() + "» не используются") != std::string::npos,
            k.fromServer)
            << banks.source();
    }
}

TEST(ServerBanks, AServerThatCannotBeReadGivesTheEnginesBoxAndNoQuestions) {
    Cluster& c = Cluster::get();
    ASSERT_TRUE(c.up());
    const std::string table = bankTable(c, {{"т.gift", kFewQuestions}});
    c.exec("REVOKE SELECT ON " + table + " FROM normodoc_reader");
    PostgresDatabase server(c.reader());
    BankFolder folder{QDir(QStringLiteral(NORMODOC_BANK_TABLE))};
    ServerBanks banks(server, folder, table);
    testing::Doubles d;
    MainForm form({d.help, d.messages, d.random, d.clock, d.screen, d.app, d.database, &banks});
    form.Form_Load();
    form.userSelect(form.Option12);
    form.userSelect(form.Option16);
    form.userChoose(form.Razdel, line("Колесные пары"));
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_NE(d.messages.shown[0].text.find("не разрешено читать таблицу «" + table + "»"),
              std::string::npos)
        << d.messages.shown[0].text;
    // Not the folder's banks in the server's place.
    EXPECT_EQ(form.VarOtvet.listCount(), 0);
}

}  // namespace
}  // namespace normodoc
