// The help viewer as the answer check opens it: at the explanation of the question
// answered, scrolled there and marked; and its window on screens small and large.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "helpviewer/help_file.h"
#include "helpviewer/help_viewer.h"
#include "quiz/question_bank.h"
#include "storage/bank_folder.h"
#include "support/answer_key_table.h"
#include "support/fakes.h"
#include "view/conversions.h"
#include "view/main_view.h"

namespace normodoc {
namespace {

using testing::KeyRow;
using testing::kKey;

const QString kBuildData = QStringLiteral(NORMODOC_BUILD_DATA_DIR);

// The program's window with the real viewer over the compiled help file.
struct ProgramWithViewer {
    QtHelpViewer viewer;
    testing::Doubles d;
    MainForm form;
    MainView view;
    explicit ProgramWithViewer(const QString& dataDir = kBuildData, BankFiles* banks = nullptr)
        : viewer(QDir(dataDir)),
          form({viewer, d.messages, d.random, d.clock, d.screen, d.app, d.database, banks}),
          view(form) {
        form.Form_Load();
        viewer.setMainWindow(&view);
        view.show();
        QApplication::setActiveWindow(&view);
    }
    template <class W = QWidget>
    W* widget(const char* name) {
        return view.findChild<W*>(QString::fromLatin1(name));
    }
};

// The block of the page whose whole text is `text`, or an invalid one.
QTextBlock blockWithText(const QTextDocument* doc, const QString& text) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text() == text) return b;
    }
    return {};
}

// What a reader of the page sees of the explanation of `question`: its heading
// ("Вопрос N") at the top of the page, also where the explanation ends the page, the
// explanation marked from its heading to the next heading, and the text cursor on the
// heading; what a screen reader reads: the page, focused, a document whose line at
// the caret is the heading.
void expectAtExplanation(const QtHelpViewer& viewer, int question, int context) {
    SCOPED_TRACE("question " + std::to_string(question));
    HelpWindow* window = viewer.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(window->currentUrl().path().endsWith(QStringLiteral("/topic%1.html").arg(context)))
        << window->currentUrl().toString().toStdString();
    QTextBrowser* browser = window->browser();
    QTextDocument* doc = browser->document();
    const QTextBlock heading = blockWithText(doc, QStringLiteral("Вопрос %1").arg(question));
    ASSERT_TRUE(heading.isValid());
    QTextBlock next = heading.next();
    while (next.isValid() && !next.text().startsWith(QStringLiteral("Вопрос "))) next = next.next();
    const int end = next.isValid() ? next.position() - 1 : doc->characterCount() - 1;

    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const int top =
        qRound(layout->blockBoundingRect(heading).top() + heading.layout()->lineAt(0).y());
    EXPECT_NEAR(browser->verticalScrollBar()->value(), top, 1)
        << "the heading is not at the top of the page";

    const auto marks = browser->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].cursor.selectionStart(), heading.position());
    EXPECT_EQ(marks[0].cursor.selectionEnd(), end);
    EXPECT_NE(marks[0].format.background(), QBrush());
    const Question* q = findQuestion(question);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(
        marks[0].cursor.selectedText().simplified().contains(toQString(q->text).simplified()));
    EXPECT_EQ(browser->textCursor().position(), heading.position());
    EXPECT_FALSE(browser->textCursor().hasSelection());

    EXPECT_EQ(window->focusWidget(), browser);
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Document);
    QAccessibleTextInterface* text = page->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->cursorPosition(), heading.position());
    int start = -1, stop = -1;
    EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &stop),
              QStringLiteral("Вопрос %1\n").arg(question));
}

// A line whose tick makes the answer wrong: the first line that is not right, or
// line 1 alone where all five are.
int wrongLine(const KeyRow& row) {
    for (int k = 1; k <= 5; ++k) {
        if (!row.rightLines.contains(k)) return k;
    }
    return 1;
}

// Every question of the key answered wrong in study mode, one after another in one
// viewer, as a learner meets them: the viewer opens its explanation. Questions of a
// shared topic follow each other on the same page, so each request moves the page.
TEST(Explanations, AWrongAnswerOpensItsQuestionsExplanationAtTheTopMarked) {
    ProgramWithViewer p;
    QTest::mouseClick(p.widget("Option12"), Qt::LeftButton, {}, QPoint(8, 8));
    auto* topic = p.widget<QComboBox>("Razdel");
    for (int i = 0; i < 6; ++i) QTest::keyClick(topic, Qt::Key_Down);
    auto* list = p.widget<QListWidget>("VarOtvet");
    ASSERT_NE(list, nullptr);
    for (const KeyRow& row : kKey) {
        p.form.DrawnQuestions = {5, static_cast<std::int16_t>(row.question), 0, 0, 0, 0};
        p.form.QuestionIndex = 0;
        p.form.NextQuestion();
        ASSERT_EQ(list->count(), 5);
        const int line = wrongLine(row) - 1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(line)).center());
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(p.d.messages.shown.size(), 0u);
        expectAtExplanation(p.viewer, row.question, row.helpContext);
        EXPECT_EQ(p.viewer.window()->currentUrl().fragment(), QString::fromLatin1(row.anchor));
    }

    // Scrolled away and asked again with the help key: back at the same place.
    const KeyRow& middle = kKey[24];
    p.form.DrawnQuestions = {5, static_cast<std::int16_t>(middle.question), 0, 0, 0, 0};
    p.form.QuestionIndex = 0;
    p.form.NextQuestion();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(wrongLine(middle) - 1)).center());
    QTest::keyClick(list, Qt::Key_Return);
    p.viewer.window()->browser()->verticalScrollBar()->setValue(0);
    p.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.view));
    QTest::keyClick(&p.view, Qt::Key_F1);
    expectAtExplanation(p.viewer, middle.question, middle.helpContext);
}

// A bank file in the data directory's folder "banks", through the real folder and the
// real viewer: choosing its topic starts a run, and a wrong study answer opens the
// question's feedback as a page of its own, titled by the question's title, its
// markup shown as the characters written.
TEST(Explanations, AWrongAnswerOfAFileBankOpensItsFeedbackAsPlainText) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("banks")));
    QFile bank(data.filePath(QStringLiteral("banks/kp.gift")));
    ASSERT_TRUE(bank.open(QIODevice::WriteOnly));
    QByteArray text = "$CATEGORY: Колесные пары\n\n";
    for (int n = 1; n <= 5; ++n) {
        text += QStringLiteral(
                    "::Название %1::Вопрос %1 {=Верно ~Неверно ####Пояснение %1: "
                    "<b>x</b> & <i>y</i>}\n\n")
                    .arg(n)
                    .toUtf8();
    }
    bank.write(text);
    bank.close();
    BankFolder banks{QDir(data.path())};
    ProgramWithViewer p(kBuildData, &banks);

    QTest::mouseClick(p.widget("Option12"), Qt::LeftButton, {}, QPoint(8, 8));
    auto* topic = p.widget<QComboBox>("Razdel");
    for (int i = 0; i < 4; ++i) QTest::keyClick(topic, Qt::Key_Down);
    ASSERT_EQ(topic->currentText(), QStringLiteral("Колесные пары"));
    ASSERT_EQ(p.d.messages.shown.size(), 0u);
    auto* list = p.widget<QListWidget>("VarOtvet");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral(" 1. Верно"));
    EXPECT_EQ(p.form.ColVopros.caption(), "1");
    const QRegularExpressionMatch asked = QRegularExpression(QStringLiteral("^  Вопрос (\\d)$"))
                                              .match(QString::fromStdString(p.form.Vopros.text()));
    ASSERT_TRUE(asked.hasMatch()) << p.form.Vopros.text();
    const QString n = asked.captured(1);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(p.d.messages.shown.size(), 0u);
    HelpWindow* window = p.viewer.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Справка — Название ") + n);
    EXPECT_EQ(window->browser()->toPlainText(),
              QStringLiteral("Название %1\n\nПояснение %1: <b>x</b> & <i>y</i>").arg(n));
    // Beside it, the contents of the program's help file, as for any explanation.
    auto* contents = window->findChild<QTreeWidget*>();
    ASSERT_NE(contents, nullptr);
    EXPECT_GT(contents->topLevelItemCount(), 0);
    EXPECT_EQ(p.form.ColVopros.caption(), "2");
}

// A copy of the compiled help file at `copy` whose topic 30 (questions 1 to 7) has
// no anchors, as a depot's own file may be made.
void writeAnchorlessCopy(const QString& copy) {
    ASSERT_TRUE(QFile::copy(kBuildData + "/ALSN.hlp", copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    {
        QString error;
        auto file = HelpFile::open(copy, error);
        ASSERT_NE(file, nullptr) << error.toStdString();
        QString html = QString::fromUtf8(file->fileData(*file->topicUrl(30)));
        html.remove(QRegularExpression(QStringLiteral(" id=\"q\\d+\"")));
        ASSERT_FALSE(html.contains(QStringLiteral("id=\"q")));
        file.reset();
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "anchorless");
        db.setDatabaseName(copy);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.prepare("UPDATE FileDataTable SET Data = ? WHERE Id = (SELECT FileId FROM "
                      "FileNameTable WHERE Name = 'topic30.html')"));
        q.addBindValue(qCompress(html.toUtf8()));
        ASSERT_TRUE(q.exec());
        ASSERT_EQ(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase("anchorless");
}

// A depot's own help file may have no anchors: the topic opens at its top, unmarked,
// also when the page on display was scrolled down. A topic opened without a place
// (a document, the section menu) opens at its top too.
TEST(Explanations, WithoutThePlaceTheTopicOpensAtItsTop) {
    QTemporaryDir dir;
    writeAnchorlessCopy(dir.filePath(QStringLiteral("ALSN.hlp")));

    auto atTop = [](const QtHelpViewer& viewer, const char* title) {
        QTextBrowser* browser = viewer.window()->browser();
        EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(browser->extraSelections().isEmpty());
        EXPECT_EQ(browser->textCursor().position(), 0);
        EXPECT_EQ(viewer.window()->windowTitle(), QStringLiteral("Справка — %1").arg(title));
    };
    const char* kTopic30 = "Состав и назначение устройств АЛСН и УКБМ";
    {
        SCOPED_TRACE("no anchors");
        QtHelpViewer viewer{QDir(dir.path())};
        viewer.showTopic("ALSN.hlp", 30, "q4");
        atTop(viewer, kTopic30);
        QScrollBar* bar = viewer.window()->browser()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        viewer.showTopic("ALSN.hlp", 30, "q6");
        atTop(viewer, kTopic30);
    }
    {
        SCOPED_TRACE("no place asked for");
        QtHelpViewer viewer{QDir(kBuildData)};
        viewer.showTopic("ALSN.hlp", 30, "q5");
        ASSERT_GT(viewer.window()->browser()->verticalScrollBar()->value(), 0);
        viewer.showTopic("ALSN.hlp", 30);
        atTop(viewer, kTopic30);
    }
}

// The help file check passes a file without anchors, and names the questions whose
// explanation will open at the top of its topic.
TEST(Explanations, TheHelpFileCheckNamesTheQuestionsWithoutTheirAnchor) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("ALSN.hlp"));
    writeAnchorlessCopy(copy);
    auto check = [](const QString& file) {
        QProcess run;
        run.start(QStringLiteral(NORMODOC_HELP_CHECK), {file});
        EXPECT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        // Lines end as the system ends them in text.
        return QString::fromUtf8(run.readAllStandardOutput())
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    const QString said = check(copy);
    for (int q = 1; q <= 7; ++q)
        EXPECT_TRUE(said.contains(QStringLiteral("вопрос %1: раздел 30, нет места «q%1»\n").arg(q)))
            << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("вопрос 8:"))) << said.toStdString();
    EXPECT_FALSE(check(kBuildData + "/ALSN.hlp").contains(QStringLiteral("нет места")));
}

// Where the viewer first opens on a screen of this size, for the main window at the
// centre and at the right edge of the screen: beside the main window, on the side where
// there is room for the viewer's whole tool bar, or else at the screen's right edge.
enum class Place { Right, Left, Edge };
struct ScreenCase {
    QSize size;
    Place centred, atRight;
};
const ScreenCase kScreens[] = {
    {{800, 600}, Place::Edge, Place::Edge},
    {{800, 800}, Place::Edge, Place::Edge},  // the offscreen platform's own
    {{1024, 768}, Place::Edge, Place::Edge},
    {{1920, 1080}, Place::Right, Place::Left},
};

// On each screen there is (the offscreen platform's one 800 x 800 screen by default;
// the test "view_screens" gives three side by side): the viewer opens on the main
// window's screen, its frame inside the screen's available area, every button of its
// tool bar in view, and the explanation still at the top of the page.
TEST(Screens, TheViewerFitsTheScreenOfTheMainWindowWithItsWholeToolBar) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const ScreenCase* expected = nullptr;
        for (const ScreenCase& c : kScreens) {
            if (c.size == screen->geometry().size()) expected = &c;
        }
        ASSERT_NE(expected, nullptr) << "a screen size without expectations";
        for (const bool centred : {true, false}) {
            SCOPED_TRACE(screen->name().toStdString() + " " + std::to_string(area.width()) + "x" +
                         std::to_string(area.height()) + (centred ? " centred" : " at right"));
            ProgramWithViewer p;
            p.view.move(
                centred ? area.center() - p.view.rect().center()
                        : QPoint(area.right() + 1 - p.view.frameGeometry().width(), area.top()));
            const QRect main = p.view.frameGeometry();
            ASSERT_TRUE(area.contains(main));
            p.viewer.showTopic("ALSN.hlp", 70, "q25");
            HelpWindow* window = p.viewer.window();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const QRect frame = window->frameGeometry();
            EXPECT_TRUE(area.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            switch (centred ? expected->centred : expected->atRight) {
                case Place::Right:
                    EXPECT_EQ(frame.left(), main.right() + 1);
                    break;
                case Place::Left:
                    EXPECT_EQ(frame.right(), main.left() - 1);
                    break;
                case Place::Edge:
                    EXPECT_EQ(frame.right(), area.right());
                    break;
            }

            auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("HelpToolBar"));
            ASSERT_NE(toolbar, nullptr);
            QStringList inView;
            for (QToolButton* button : toolbar->findChildren<QToolButton*>()) {
                const bool whole =
                    button->isVisible() && toolbar->rect().contains(button->geometry());
                if (button->defaultAction() != nullptr && whole) {
                    inView << button->defaultAction()->text();
                }
                if (button->objectName() == QLatin1String("qt_toolbar_ext_button")) {
                    EXPECT_FALSE(button->isVisible()) << "the tool bar overflows";
                }
            }
            EXPECT_EQ(inView, (QStringList{"Назад", "Вперёд", "Крупнее", "Мельче", "Обычный размер",
                                           "Копировать", "Печать…", "Найти"}));
            expectAtExplanation(p.viewer, 25, 70);
        }
    }
}

}  // namespace
}  // namespace normodoc
