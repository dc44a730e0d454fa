// The built help file says what the program says: each explanation topic lists its
// questions with exactly their right lines, and each document topic agrees with the
// catalogue and the document database. The expected values are written here.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextDocument>
#include <vector>

#include "helpviewer/help_file.h"
#include "look/look.h"
#include "quiz/question_bank.h"
#include "reference/catalogue.h"
#include "support/answer_key_table.h"
#include "view/conversions.h"

namespace normodoc {
namespace {

using testing::KeyRow;
using testing::kKey;

// The macro must expand to a string literal, since QStringLiteral builds its data at compile time.
const QString kBuildData = QStringLiteral(NORMODOC_BUILD_DATA_DIR);

// The static is set up on the first call, so both tests read through one open HelpFile.
const HelpFile& builtHelp() {
    static const std::unique_ptr<HelpFile> file = [] {
        QString error;
        auto f = HelpFile::open(kBuildData + "/ALSN.hlp", error);
        EXPECT_NE(f, nullptr) << error.toStdString();
        return f;
    }();
    return *file;
}

// Letting QTextDocument drop the markup and collapsing white space makes comparisons independent
// of how the HTML source is wrapped or tagged.
QString plain(const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().simplified();
}

// For each row of the key the test goes from the context number to the page, cuts out the
// question's part, and compares it with the question bank and then with the index.
TEST(HelpContent, EveryQuestionIsExplainedWithExactlyItsRightLines) {
    const HelpFile& help = builtHelp();
    for (const KeyRow& row : kKey) {
        SCOPED_TRACE(row.question);
        const std::optional<QUrl> url = help.topicUrl(row.helpContext);
        ASSERT_TRUE(url);
        const QString html = QString::fromUtf8(help.fileData(*url));
        // The question's part of the topic: from its heading to the next heading.
        const QRegularExpression part(
            QStringLiteral("<h2 id=\"%1\">Вопрос %2</h2>(.*?)(?=<h2|</body>)")
                .arg(QString::fromLatin1(row.anchor))
                .arg(row.question),
            QRegularExpression::DotMatchesEverythingOption);
        // The lazy capture ends at the next h2 or, for a topic's last question, at the closing
        // body tag. A neighbouring question's lines therefore cannot count for this one.
        const QRegularExpressionMatch m = part.match(html);
        ASSERT_TRUE(m.hasMatch()) << "no part for the question in topic " << row.helpContext;
        const Question* q = findQuestion(row.question);
        ASSERT_NE(q, nullptr);
        // Containment, not equality: the part holds the list of right lines besides the question's
        // text.
        EXPECT_TRUE(plain(m.captured(1)).contains(toQString(q->text).simplified()));

        QStringList listed;
        const QRegularExpression item(QStringLiteral("<li>«(.*?)»</li>"),
                                      QRegularExpression::DotMatchesEverythingOption);
        // The loop has no step of its own because it.next() in the body advances the iterator.
        for (auto it = item.globalMatch(m.captured(1)); it.hasNext();)
            listed << it.next().captured(1).simplified();
        QStringList right;
        for (int line : row.rightLines)
            right << toQString(q->lines[static_cast<std::size_t>(line - 1)]).trimmed();
        // Comparing whole lists makes a missing, an additional or a reordered line fail alike.
        EXPECT_EQ(listed, right);

        // The index leads to the question's own place in the topic.
        bool indexed = false;
        // A question's keyword carries a fragment while topicUrl's address is compared without
        // one, so the two halves are checked apart. The flag catches a question with no keyword,
        // for which the loop would otherwise check nothing.
        for (const HelpKeyword& k : help.keywords()) {
            if (k.name == QStringLiteral("Вопрос %1").arg(row.question)) {
                EXPECT_EQ(k.url.adjusted(QUrl::RemoveFragment), *url);
                EXPECT_EQ(k.url.fragment(), QString::fromLatin1(row.anchor));
                indexed = true;
            }
        }
        EXPECT_TRUE(indexed);
    }
}

// The thirteen documents with topics: record number and topic, title, approver and
// approval date ("" where none is recorded).
struct DocumentRow {
    // The key of the row: the catalogue, the page's card, the database and the index are all
    // checked by it.
    const char* number;
    int context;
    const char* title;
    const char* approver;
    // Written day.month.year as on the page; the database's ISO form is converted before
    // comparing.
    const char* date;
};

// The order of rows is free, since each is looked up by number, but their count must equal the
// catalogue's.
const DocumentRow kDocuments[] = {
    {"ЦРБ/162", 140, "Правила технической эксплуатации железных дорог РФ", "Бердин Г.М.",
     "26.04.1993"},
    {"7Ц", 830, "Приказ министра путей сообщения № 7Ц", "Бердин Г.М.", "24.04.1995"},
    {"ЦРБ/176", 150, "Инструкция по сигнализации на железных дорогах РФ", "Бердин Г.М.",
     "26.04.1993"},
    {"ЦД/206", 160, "Инструкция по движению поездов и маневровой работе", "Бердин Г.М.",
     "02.10.1993"},
    {"ЦШ-ЦТ-302", 20, "Инструкция о порядке пользования устройствами АЛСН и УКБМ", "Мирошко А.Н.",
     "26.11.1994"},
    {"ЦШ-ЦТ-303", 840, "Инструкция о порядке ТО и ремонта устройств АЛСН и УКБМ", "Мирошко А.Н.",
     "26.11.1994"},
    {"В-1129у", 1450, "Указание Министра путей сообщения № В-1129у", "", "24.09.1997"},
    {"Н-217у", 1440, "Указание Министра путей сообщения № Н-217у", "", "15.03.1993"},
    {"Н-549у", 1430, "Указание Министра путей сообщения № Н-549у", "", "06.07.1995"},
    {"Т-21", 170, "Инструкция начальника Заречной ж. д. Т-21", "Цапков", "30.10.1996"},
    {"ТЭП-29", 610, "Телеграмма начальника Заречной ж. д. № ТЭП-29", "Тюрин Е.А.", "13.01.1997"},
    {"ТР-3", 620, "Телеграмма начальника Заречной ж. д. № ТР-3", "Тюрин Е.А.", ""},
    {"ТБ-2/8", 630, "Телеграмма начальника Заречной ж. д. № ТБ-2/8", "Тюрин Е.А.", "16.03.1998"},
};

// The value of one row of a document topic's card.
QString cardValue(const QString& html, const QString& heading) {
    // The heading is escaped because it becomes part of a pattern. Without a match captured(1) is
    // empty, which differs from any value the caller expects.
    const QRegularExpression row(
        QStringLiteral("<th[^>]*>%1</th><td>(.*?)</td>").arg(QRegularExpression::escape(heading)));
    return row.match(html).captured(1);
}

TEST(HelpContent, DocumentTopicsAgreeWithTheCatalogueAndTheDatabase) {
    const HelpFile& help = builtHelp();
    const QString connection = QStringLiteral("help-content-documents");
    {
        // The database handle and the queries live in this inner block because removeDatabase
        // below needs them gone. The named connection leaves the default one alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(kBuildData + "/DOCUMENT.MDB");
        // Read-only, so the test can neither alter the built database nor create an empty one in
        // its place.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open());
        // The loop below visits just the rows written here; the count is what reveals a catalogue
        // entry that has no row.
        ASSERT_EQ(lookupTable().size(), std::size(kDocuments));
        for (const DocumentRow& d : kDocuments) {
            SCOPED_TRACE(d.number);
            const QString number = QString::fromUtf8(d.number);
            const QString title = QString::fromUtf8(d.title);
            const QString approver = QString::fromUtf8(d.approver);
            const QString date = QString::fromUtf8(d.date);

            const LookupDocument* entry = lookupDocument(d.number, "");
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->helpContext, d.context);

            const std::optional<QUrl> url = help.topicUrl(d.context);
            ASSERT_TRUE(url);
            const QString html = QString::fromUtf8(help.fileData(*url));
            EXPECT_TRUE(html.contains(QStringLiteral("<title>%1</title>").arg(title)));
            EXPECT_TRUE(html.contains(QStringLiteral("<h1>%1</h1>").arg(title)));
            EXPECT_EQ(cardValue(html, "Условный номер"), number);
            // The card prints words where a value is absent, while the database holds an empty
            // value: ТР-3 has no date, so its page must say "не указана" and its record must give
            // an empty string.
            EXPECT_EQ(cardValue(html, "Утвердил"), approver.isEmpty() ? "не указан" : approver);
            EXPECT_EQ(cardValue(html, "Дата утверждения"), date.isEmpty() ? "не указана" : date);

            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare("SELECT Name, Boss, Date FROM AllDocument WHERE Number = ?"));
            q.addBindValue(number);
            ASSERT_TRUE(q.exec());
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), title);
            EXPECT_EQ(q.value(1).toString(), approver);
            const QString iso = q.value(2).toString();
            // From 1993-04-26, mid(8, 2) is 26, mid(5, 2) is 04 and left(4) is 1993, giving
            // 26.04.1993. An empty date stays empty rather than becoming two lone dots.
            EXPECT_EQ(
                iso.isEmpty() ? QString() : iso.mid(8, 2) + '.' + iso.mid(5, 2) + '.' + iso.left(4),
                date);

            // The index finds the topic by its number and by every form the search accepts.
            QSet<QString> keywords;
            // Only keywords leading to the topic's whole page are gathered; one with a fragment
            // has a different address. Lower case on both sides leaves the letters' case out of
            // the comparison.
            for (const HelpKeyword& k : help.keywords()) {
                if (k.url == *url) keywords.insert(k.name.toLower());
            }
            EXPECT_TRUE(keywords.contains(number.toLower()));
            EXPECT_TRUE(keywords.contains(title.toLower()));
            for (std::string_view alias : entry->aliases)
                EXPECT_TRUE(keywords.contains(toQString(alias).toLower())) << alias;
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

}  // namespace
}  // namespace normodoc
