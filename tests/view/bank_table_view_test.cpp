// The window over the table of bank files that the checker is held to as well
// (tests/data/banks/table): its real folder of banks, the topics stepped through with
// the arrow key as a user does, in whatever locale this run has (the tests run it in
// ru_RU.UTF-8 too). Each topic names the files with errors that concern it, a file
// whose topic cannot be told is named once, and a topic runs on its good files alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <clocale>
#include <cstdlib>

#include "quiz/topics.h"
#include "storage/bank_folder.h"
#include "support/bank_table.h"
#include "support/fakes.h"
#include "view/main_view.h"

namespace normodoc {
namespace {

TEST(BankTableWindow, NamesWhatTheTableSaysAndRunsTheGoodFiles) {
    if (const char* asked = std::getenv("NORMODOC_EXPECT_LOCALE")) {
        EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), asked);
    }
    const std::string root = NORMODOC_BANK_TABLE;
    const testing::BankTable table = testing::readBankTable(root + "/expected.txt");
    ASSERT_FALSE(table.files.empty());
    BankFolder banks{QDir(QString::fromStdString(root))};
    testing::Doubles d;
    MainForm form({d.help, d.messages, d.random, d.clock, d.screen, d.app, d.database, &banks});
    MainView view(form);
    form.Form_Load();
    view.show();
    form.userSelect(form.Option12);
    form.userSelect(form.Option16);  // four questions a run: the brakes' four are enough
    auto* box = view.findChild<QComboBox*>(QStringLiteral("Razdel"));
    ASSERT_NE(box, nullptr);
    const std::string folder = banks.folder();
    bool untoldNamed = false;
    for (std::size_t line = 1; line < kTopics.size(); ++line) {
        const std::size_t before = d.messages.shown.size();
        QTest::keyClick(box, Qt::Key_Down);
        const std::string topic(kTopics[line]);
        ASSERT_EQ(box->currentText().toStdString(), topic);
        if (topic == kBuiltInTopic) continue;
        SCOPED_TRACE(topic);
        const std::string shown =
            d.messages.shown.size() > before ? d.messages.shown.back().text : std::string();
        EXPECT_LE(d.messages.shown.size(), before + 1);
        for (const testing::ExpectedFile& file : table.files) {
            if (file.errors.empty()) continue;
            const std::string named = "Файл «" + folder + QDir::separator().toLatin1() + file.name +
                                      "», строка " + std::to_string(file.errors[0].line) + ": ";
            const bool concerns =
                std::find(file.concerns.begin(), file.concerns.end(), topic) != file.concerns.end();
            const bool once = file.untold && !untoldNamed;
            const std::size_t at = shown.find(named);
            EXPECT_EQ(at != std::string::npos, concerns || once) << file.name << "\n" << shown;
            if (at != std::string::npos) {
                // The fault, in the sentence that names the file.
                const std::string sentence = shown.substr(at, shown.find('\n', at) - at);
                EXPECT_NE(sentence.find(file.errors[0].part), std::string::npos) << sentence;
            }
        }
        untoldNamed = true;
        const auto count = std::find_if(table.topics.begin(), table.topics.end(),
                                        [&](const auto& t) { return t.first == topic; });
        if (count == table.topics.end()) {
            EXPECT_TRUE(
                form.Vopros.text().starts_with("  В разделе «" + topic + "» пока нет вопросов."))
                << form.Vopros.text();
            EXPECT_EQ(form.VarOtvet.listCount(), 0);
        } else {
            EXPECT_EQ(form.HighQuestion, static_cast<int>(count->second));
            EXPECT_EQ(form.ColVopros.caption(), "1");
            EXPECT_GE(form.VarOtvet.listCount(), 2);
        }
    }
}

}  // namespace
}  // namespace normodoc
