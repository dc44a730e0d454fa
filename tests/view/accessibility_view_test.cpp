// What assistive technology reads from the window, through Qt's own accessibility
// interfaces: every control's role and name in each state, labels that follow their
// captions, the navigator's buttons, keys and news, pressing answer lines, the
// question as the answer list's description, the windows and the help viewer's page.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <map>
#include <string>
#include <utility>

#include "helpviewer/help_viewer.h"
#include "support/catalogue_texts.h"
#include "support/view_harness.h"
#include "view/accessibility.h"
#include "view/conversions.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

using testing::ViewHarness;
using R = QAccessible::Role;

// One row of the tables below: what a reader must find for a control, keyed in Expectations by the
// control's object name. EveryControl compares both fields exactly, so blanks and line breaks
// inside a name count.
struct Expected {
    R role;
    // UTF-8 text that the row points to but does not own, so the pointer must stay valid as long
    // as the table. Literals do; kSearchRows points into kInstructions for the same reason.
    const char* name;
};
using Expectations = std::map<std::string, Expected>;

// clang-format off
const Expectations kLeftColumn = {
    {"Picture1", {R::Graphic, "Фотография: железнодорожный путь со стрелочным переводом и светофор"}},
    {"Firma", {R::Grouping, ""}},
    {"FirmaLab", {R::StaticText,
                  "Учебно-справочная программа\nдля локомотивных бригад\nНормодок, редакция 1.0"}},
    {"Titul", {R::Grouping, ""}},
    {"TitulLab", {R::StaticText, "Нормодок"}},
    {"MenuDoc", {R::Grouping, "Выбор раздела"}},
    {"Option1", {R::RadioButton, "  Общие документы "}},
    {"Option2", {R::RadioButton, "  Правила технической эксплуатации"}},
    {"Option3", {R::RadioButton, "  Инструкция по движению поездов"}},
    {"Option4", {R::RadioButton, "  Инструкция по сигнализации"}},
    {"Option5", {R::RadioButton, "  Колесные пары"}},
    {"Option6", {R::RadioButton, "  Автоматические тормоза"}},
    {"Option7", {R::RadioButton, "  АЛСН и приборы безопасности"}},
    {"Option8", {R::RadioButton, "  ЭПК и автостопы"}},
    {"Option9", {R::RadioButton, "  Прочие документы"}},
    {"Option10", {R::RadioButton, "  Ускоренный поиск документов"}},
    {"Option12", {R::RadioButton, "  Изучение документов и проверка знаний"}},
    {"Option11", {R::RadioButton, "  Выход из программы"}},
};

// What a click on Option12 adds to the left column, before any topic is chosen. That is why
// ColVopros, SumPrOtvet and ResumeOll are expected to be present with empty names rather than left
// out: a row missing here would be reported as visible but not expected.
const Expectations kTestingPanel = {
    {"CheckDoc", {R::Grouping, ""}},
    {"Frame1", {R::Grouping, ""}},
    {"Label1", {R::StaticText, "СИСТЕМА   ИЗУЧЕНИЯ   ДОКУМЕНТОВ    И КОНТРОЛЯ   ИХ   ЗНАНИЯ"}},
    {"Frame4", {R::Grouping, ""}},
    {"Option15", {R::RadioButton, "  Изучение документов"}},
    {"Option16", {R::RadioButton, "  Контроль знаний"}},
    {"Razdel", {R::ComboBox, "Выбор темы "}},
    {"Label5", {R::StaticText, ""}},
    {"Label3", {R::StaticText, "В О П Р О С :"}},
    {"Vopros", {R::EditableText, "Вопрос"}},  // not its heading's spaced letters
    {"Label2", {R::StaticText, "ВОЗМОЖНЫЕ ВАРИАНТЫ ОТВЕТА :"}},
    {"VarOtvet", {R::List, "ВОЗМОЖНЫЕ ВАРИАНТЫ ОТВЕТА :"}},
    {"Frame2", {R::Grouping, "Результаты проверки"}},
    {"Zagol1", {R::StaticText, "Задано вопросов"}},
    {"ColVopros", {R::StaticText, ""}},
    {"Zagol2", {R::StaticText, "Правильных ответов"}},
    {"SumPrOtvet", {R::StaticText, ""}},
    {"Label4", {R::StaticText, "Примечание:"}},
    {"ResumeOll", {R::StaticText, ""}},
    {"Frame3", {R::Grouping, "Методические указания"}},
    {"MiniHelp", {R::StaticText, ""}},
};

// Shared by the browse and search states. The TitleTextLab and TextLab rows hold for browsing; in
// the search state kSearchRows replaces them, which works because merged() takes it last.
const Expectations kSearchPanel = {
    {"FindDoc", {R::Grouping, ""}},
    {"Title", {R::Grouping, ""}},
    {"TitleLab", {R::StaticText, "                               СИСТЕМА                               "
                                 "УСКОРЕННОГО   ПОИСКА   ДОКУМЕНТОВ"}},
    {"TitleTextLab", {R::StaticText, "Краткое содержание документа"}},
    {"TextLab", {R::StaticText, "Движение."}},
    {"Regine", {R::Grouping, "Режим поиска документов"}},
    {"Option13", {R::RadioButton, "  Последовательный просмотр документов"}},
    {"Option14", {R::RadioButton, "  Поиск документов по отдельным атрибутам"}},
    {"Command1", {R::PushButton, "Вывод"}},
};

// The navigator row with the first record of the shipped table.
const Expectations kBrowseRows = {
    {"TitleNameLab", {R::StaticText, "Наименование документа"}},
    {"NameLab", {R::StaticText, "Инструкция по движению поездов"}},
    {"TitleNumLab", {R::StaticText, "Условный номер"}},
    {"NumLab", {R::StaticText, "ЦД/206"}},
    {"TitleDateLab", {R::StaticText, "Дата создания"}},
    {"TitleShefLab", {R::StaticText, "Утвердил"}},
    {"DateLab", {R::StaticText, "02.10.1993"}},
    {"ShefLab", {R::StaticText, "Бердин Г.М."}},
    {"Data1", {R::Grouping, "Просмотреть документы"}},
};

// Owns the bytes that kSearchRows keeps a bare pointer to. It has to stay above that table, since
// objects at namespace scope in one source file are initialised from top to bottom, and it has to
// stay const so that the pointer never goes stale.
const std::string kInstructions(testing::kInstructionsText);
const Expectations kSearchRows = {
    {"TitleTextLab", {R::StaticText, "Методические указания"}},
    {"TextLab", {R::StaticText, kInstructions.c_str()}},
    {"InputText", {R::EditableText, "Поиск документов по отдельным атрибутам"}},
};
// clang-format on

Expectations merged(std::initializer_list<const Expectations*> parts) {
    // Joins the tables from left to right, a later part winning over an earlier one. For the
    // search state the left column gives 18 rows, the search panel 9 more, and kSearchRows
    // replaces two and adds InputText: 28 in all. A plain insert would keep the earlier texts of
    // TitleTextLab and TextLab.
    Expectations all;
    for (const Expectations* part : parts) {
        for (const auto& [name, e] : *part) all.insert_or_assign(name, e);
    }
    return all;
}

// Qt makes the interface on the first request, keeps it for the object and owns it, so callers
// hold the pointer without deleting it. The result may be null when Qt has no interface to give.
QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// One state of the window. EveryControl turns the state's name into clicks, and the suite also
// uses it as the test's name suffix, so it must be unique and made of letters, digits or
// underscores.
struct StateCase {
    const char* state;
    // The check runs both ways: a visible control without a row fails, and so does a row whose
    // control is not visible.
    Expectations expected;  // exactly the visible controls
};

class EveryControl : public ::testing::TestWithParam<StateCase> {};

// Brings the window into the state, then walks the form's own controls and looks up the widget for
// each, so a control added to the form is checked without changing this loop. Rows that were met
// are gathered in `seen`, which shows at the end whether a row was left over.
TEST_P(EveryControl, HasItsRoleAndName) {
    const StateCase& c = GetParam();
    ViewHarness v;
    v.showActive();
    // Copied into a std::string so that the comparisons below compare text and not pointers.
    const std::string state = c.state;
    if (state == "testing") v.click("Option12");
    // The search state is reached through the browse state: Option14 lies on the panel that
    // Option10 shows, so this click must come before the next one.
    if (state == "browse" || state == "search") v.click("Option10");
    if (state == "search") v.click("Option14");
    std::map<std::string, Expected> seen;
    for (Control* control : v.h.form.controls()) {
        QWidget* w = v.view.widgetFor(*control);
        // A widget counts as visible only when its window and parents are shown too, which is why
        // showActive() has to come before the loop.
        if (!w->isVisible()) continue;
        const std::string name(control->name());
        SCOPED_TRACE(name);
        QAccessibleInterface* iface = accessible(w);
        ASSERT_NE(iface, nullptr);
        const auto it = c.expected.find(name);
        if (it == c.expected.end()) {
            ADD_FAILURE() << "visible but not expected";
            // There is no row to read here, so the loop moves on; the remaining controls are still
            // checked and reported in the same run.
            continue;
        }
        EXPECT_EQ(iface->role(), it->second.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(it->second.name));
        seen.insert({name, it->second});
    }
    // `seen` takes only names found in the table, so equal sizes mean that every row had a visible
    // control. With the start state, one hidden option would give 17 against 18.
    EXPECT_EQ(seen.size(), c.expected.size());
    QAccessibleInterface* window = accessible(&v.view);
    EXPECT_EQ(window->role(), R::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QString("Нормодок"));
}

// The order inside merged() matters for the last case, where kSearchRows must follow kSearchPanel.
// The lambda names each test after its state, so a failure says which state it was.
INSTANTIATE_TEST_SUITE_P(
    States, EveryControl,
    ::testing::Values(StateCase{"start", kLeftColumn},
                      StateCase{"testing", merged({&kLeftColumn, &kTestingPanel})},
                      StateCase{"browse", merged({&kLeftColumn, &kSearchPanel, &kBrowseRows})},
                      StateCase{"search", merged({&kLeftColumn, &kSearchPanel, &kSearchRows})}),
    [](const auto& info) { return std::string(info.param.state); });

TEST(Labels, NameAndTextFollowTheCaption) {
    ViewHarness v;
    v.showActive();
    v.click("Option12");
    QWidget* label = v.widget("ResumeOll");
    // Taken before the caption changes and used afterwards, so the test shows that an interface a
    // reader already holds follows the label, without being asked for again.
    QAccessibleInterface* iface = accessible(label);
    ASSERT_NE(iface->textInterface(), nullptr);
    v.h.form.ResumeOll.setCaption("Работа завершена");
    EXPECT_EQ(iface->text(QAccessible::Name), QString("Работа завершена"));
    QAccessibleTextInterface* text = iface->textInterface();
    // Six letters, a blank and nine letters make 16.
    EXPECT_EQ(text->characterCount(), 16);
    EXPECT_EQ(text->text(0, 16), QString("Работа завершена"));
    // Offset 7 is the first letter after the blank. The end, 100, lies past the text and is
    // expected to be cut to its length.
    EXPECT_EQ(text->text(7, 100), QString("завершена"));
    // One attributes run over the whole text: a reader speaks a text cut at the runs'
    // ends, and an empty run at each offset lost its last letter.
    int runStart = -1, runEnd = -1;
    // Asked in the middle of the text, at the second word, so a run that began at the asked offset
    // would show up as a start of 7. The -1 values show whether the call filled in both ends.
    text->attributes(7, &runStart, &runEnd);
    EXPECT_EQ(runStart, 0);
    EXPECT_EQ(runEnd, 16);

    // The listing is named after the heading above it, which the listing sets.
    v.click("Option10");
    // InputText belongs to the search mode, so it is on screen only after this click.
    v.click("Option14");
    testing::typeText(v.widget("InputText"), "ТЮРИН");
    QTest::keyClick(v.widget("InputText"), Qt::Key_Return);
    EXPECT_EQ(accessible(v.widget("ListDoc"))->text(QAccessible::Name),
              QString("Тюрин Е.А. утвердил следующие документы:"));
    // Children count from 0 while the listing numbers its lines from 1, so child 1 is the line
    // that begins with "2.".
    QAccessibleInterface* line = accessible(v.widget("ListDoc"))->child(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Name),
              QString("2. Телегремма начальника Заречной ж. д. № ТБ-2/8."));
}

TEST(Navigator, ButtonsAreNamedAndAnswerToKeysWhileShown) {
    struct Button {
        const char* object;
        const char* name;
        QKeySequence keys;
        const char* record;  // the record number shown after the key (the test table)
        const char* news;    // what the navigator reports: number and title
    };
    // The rows form one walk and their order matters, since each key starts from the record the
    // row before it left: from ЦД/206 to the last record Т-21, back one to ЦТ/209, to the first
    // again, then on one to ЦТ/209. Every step changes the record, so a key that did nothing would
    // be noticed.
    const Button buttons[] = {
        {"Data1Last", "Последняя запись", QKeySequence(Qt::CTRL | Qt::Key_End), "Т-21",
         "Т-21 — Инструкция Т-21"},
        {"Data1Previous", "Предыдущая запись", QKeySequence(Qt::CTRL | Qt::Key_PageUp), "ЦТ/209",
         "ЦТ/209 — Должностная инструкция"},
        {"Data1First", "Первая запись", QKeySequence(Qt::CTRL | Qt::Key_Home), "ЦД/206",
         "ЦД/206 — Инструкция по движению поездов"},
        {"Data1Next", "Следующая запись", QKeySequence(Qt::CTRL | Qt::Key_PageDown), "ЦТ/209",
         "ЦТ/209 — Должностная инструкция"},
    };
    ViewHarness v;
    v.showActive();
    v.click("Option10");
    auto& f = v.h.form;
    // The navigator's news: its last child, a notification, shown with each move.
    QAccessibleInterface* navigator = accessible(v.widget("Data1"));
    // Four buttons and, after them, the news at index 4.
    ASSERT_EQ(navigator->childCount(), 5);
    QAccessibleInterface* news = navigator->child(4);
    EXPECT_EQ(news->role(), R::Notification);
    EXPECT_EQ(news->parent(), navigator);
    EXPECT_EQ(navigator->indexOfChild(news), 4);
    EXPECT_TRUE(news->state().invisible);  // nothing reported before the first move
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.object);
        auto* button = v.widget<QPushButton>(b.object);
        QAccessibleInterface* iface = accessible(button);
        EXPECT_EQ(iface->role(), R::PushButton);
        EXPECT_EQ(iface->text(QAccessible::Name), QString(b.name));
        EXPECT_TRUE(button->toolTip().startsWith(QString(b.name)));
        EXPECT_TRUE(button->toolTip().contains(b.keys.toString(QKeySequence::NativeText)));
        // The keys go to whatever has the focus and not to the button, as they would from a user
        // who is elsewhere in the window.
        QTest::keySequence(QApplication::focusWidget(), b.keys);
        EXPECT_EQ(f.NumLab.caption(), b.record);
        EXPECT_EQ(news->text(QAccessible::Name), QString(b.news));
        EXPECT_FALSE(news->state().invisible);
    }
    // Hidden in search mode: the keys move nothing, and nothing is reported.
    v.click("Option14");
    // A mark that no move would write: had Ctrl+End still worked, the caption would have become
    // Т-21.
    f.NumLab.setCaption("x");
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_End));
    EXPECT_EQ(f.NumLab.caption(), "x");
    // The text of the last move stays in the interface; only its invisible state tells a reader
    // that there is nothing to read.
    EXPECT_EQ(news->text(QAccessible::Name), QString("ЦТ/209 — Должностная инструкция"));
    EXPECT_TRUE(news->state().invisible);
}

// Drives the lines through their accessibility actions alone and watches the form's AnswerCode, so
// it covers the way from a reader's command to the form's own state.
TEST(AnswerLines, PressOrToggleActsAsAMousePress) {
    ViewHarness v;
    v.showActive();
    v.click("Option12");
    // Each Down moves the topic choice on by one, and the sixth topic starts a run; the caption
    // checked below confirms that the first question is up.
    for (int i = 0; i < 6; ++i) QTest::keyClick(v.widget("Razdel"), Qt::Key_Down);
    auto& f = v.h.form;
    ASSERT_EQ(f.ColVopros.caption(), "1");
    QAccessibleInterface* list = accessible(v.widget("VarOtvet"));
    ASSERT_EQ(list->childCount(), 5);
    QAccessibleInterface* second = list->child(1);
    EXPECT_EQ(second->role(), R::CheckBox);
    EXPECT_EQ(second->text(QAccessible::Name), toQString(f.VarOtvet.items()[1]));
    EXPECT_EQ(list->indexOfChild(second), 1);
    QAccessibleActionInterface* actions = second->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.AnswerCode, 2000);
    EXPECT_TRUE(second->state().selected);
    list->child(4)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(f.AnswerCode, 2005);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(f.AnswerCode, 5);
    EXPECT_FALSE(second->state().selected);
    // Lines of the next question are read afresh.
    QTest::keyClick(v.widget("VarOtvet"), Qt::Key_Return);
    // Return moves on whether or not the answer was right. The line is then fetched again from the
    // list, and the code is back at 0, so no tick is carried over to the new question.
    ASSERT_EQ(f.ColVopros.caption(), "2");
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), toQString(f.VarOtvet.items()[1]));
    EXPECT_EQ(f.AnswerCode, 0);
}

// Whenever the toolkit first asks for the answer list's interface, its lines press
// through the handler the list has at the time of the press.
TEST(AnswerLines, PressTheHandlerSetAfterTheirInterfaceWasMade) {
    // No main view is built in this test, so the program's interfaces are installed by hand. This
    // must come before the first query, because Qt keeps the interface it made first for an
    // object.
    installAccessibility();
    ListWidget list(nullptr, ListWidget::Lines::Pressed);
    list.addItems({" 1. а", " 2. б"});
    QAccessibleInterface* iface = accessible(&list);
    ASSERT_EQ(iface->childCount(), 2);
    // Not a valid row, so a press that never reached the handler would be told apart from a press
    // on row 0.
    int pressed = -1;
    // Set only after the interface exists and its lines have been counted; an interface that had
    // copied the handler when it was made would hold an empty one.
    list.onAccessiblePress = [&pressed](int row) { pressed = row; };
    iface->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 1);
}

TEST(AnswerList, IsDescribedByTheQuestionOnDisplay) {
    ViewHarness v;
    v.showActive();
    v.click("Option12");
    for (int i = 0; i < 6; ++i) QTest::keyClick(v.widget("Razdel"), Qt::Key_Down);
    auto& f = v.h.form;
    ASSERT_EQ(f.ColVopros.caption(), "1");
    QWidget* list = v.widget("VarOtvet");
    // Held across the whole run: the description is expected to be worked out at each request,
    // first for the question on display, then for the next, and at last empty.
    QAccessibleInterface* iface = accessible(list);
    EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
    // The next question, 25, replaces it; without its two leading blanks.
    f.DrawnQuestions[2] = 25;
    // The draw has to be changed before this key, which is what puts the next question up.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(f.ColVopros.caption(), "2");
    EXPECT_EQ(iface->text(QAccessible::Description),
              QString("При исправном действии АЛСН и УКБМ показания путевых и локомотивного "
                      "светофоров совпадают и при скорости ниже контролируемой свисток ЭПК не "
                      "прекращается после повторного включения машинист должен:"));
    // At the end of the run there is no question.
    for (int i = 0; i < 4; ++i) QTest::keyClick(list, Qt::Key_Return);
    // With the Return above, five in all, which ends a run of five questions.
    ASSERT_EQ(f.ResumeOll.caption(), "Работа завершена");
    EXPECT_EQ(iface->text(QAccessible::Description), QString());
}

TEST(Windows, TheHelpViewerIsAWindowWithItsTitle) {
    const QString data = QStringLiteral(NORMODOC_BUILD_DATA_DIR);
    // Declared before the viewer and so destroyed after it: the folder is there for as long as the
    // viewer may read from it.
    QTemporaryDir dir;
    QFile::copy(data + "/ALSN.hlp", dir.filePath("ALSN.hlp"));
    ViewHarness v;  // installs the program's interfaces
    QtHelpViewer viewer{QDir(dir.path())};
    // The window is asked for only after a topic has been shown, and the check that follows guards
    // the uses of the pointer.
    viewer.showTopic("ALSN.hlp", 10);
    ASSERT_NE(viewer.window(), nullptr);
    QAccessibleInterface* iface = accessible(viewer.window());
    EXPECT_EQ(iface->role(), R::Window);
    EXPECT_EQ(iface->text(QAccessible::Name), QString("Справка — АЛСН и приборы безопасности"));
}

// Topic 140 opens with a table of the document's number, date, approver and type.
TEST(Windows, TheHelpViewersContentsAreNamedAndItsPageReadsAsPlainText) {
    const QString data = QStringLiteral(NORMODOC_BUILD_DATA_DIR);
    QTemporaryDir dir;
    QFile::copy(data + "/ALSN.hlp", dir.filePath("ALSN.hlp"));
    ViewHarness v;
    QtHelpViewer viewer{QDir(dir.path())};
    viewer.showTopic("ALSN.hlp", 140);
    ASSERT_NE(viewer.window(), nullptr);
    // A fixed size and a shown window give the page a real layout, which the character rectangle
    // and the hit test at the end depend on.
    viewer.window()->resize(700, 500);
    viewer.window()->show();
    auto* contents = viewer.window()->findChild<QTreeWidget*>("HelpContents");
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(accessible(contents)->text(QAccessible::Name), QString("Содержание"));
    // The fields of the index and the find have no label beside them.
    for (const auto& [field, name] :
         {std::pair{"HelpFindBox", "Найти"}, std::pair{"HelpIndexFilter", "Слово указателя"}}) {
        auto* box = viewer.window()->findChild<QWidget*>(field);
        ASSERT_NE(box, nullptr) << field;
        EXPECT_EQ(accessible(box)->text(QAccessible::Name), QString(name));
    }

    QTextBrowser* browser = viewer.window()->browser();
    QAccessibleTextInterface* page = accessible(browser)->textInterface();
    ASSERT_NE(page, nullptr);
    const QString text = page->text(0, page->characterCount());
    // Qt's document counts a closing paragraph mark that is not part of the text, hence the one
    // less. Equal lengths matter because the offsets used below are taken as cursor positions in
    // the document.
    EXPECT_EQ(text.size(), browser->document()->characterCount() - 1);
    // Qt's text documents keep these two code points in their text as marks around frames and
    // table cells. A reader must get something else in their place, still one character for each,
    // or the lengths compared above would differ.
    EXPECT_FALSE(text.contains(QChar(0xfdd0)));
    EXPECT_FALSE(text.contains(QChar(0xfdd1)));
    // A cell to a line; offsets are the page's own positions.
    const QString rows = QStringLiteral("Условный номер\nЦРБ/162\nДата утверждения\n26.04.1993\n");
    const auto at = static_cast<int>(text.indexOf(rows));
    // indexOf gives -1 when the rows are absent; the test stops here, since each offset below is
    // counted from this one, and prints the start of the page.
    ASSERT_GE(at, 0) << text.left(200).toStdString();
    // The first line has 14 characters and a line break, so the number starts 15 further on and
    // takes 7.
    const int number = at + 15;  // ЦРБ/162
    EXPECT_EQ(page->text(number, number + 7), QString("ЦРБ/162"));
    // Sets the selection through the interface and reads it from the browser's own cursor, then
    // reads it back through the interface, so a shift between the two ways of counting would show
    // in either check.
    page->setSelection(0, number, number + 7);
    EXPECT_EQ(browser->textCursor().selectedText(), QString("ЦРБ/162"));
    int start = -1, end = -1;
    page->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(number, number + 7));
    const QRect cell = page->characterRect(number + 1);  // Р
    // One pixel inside the letter's left edge, because a point on the edge itself could be taken
    // for the letter before. The offset must come back as the one the rectangle was asked for.
    EXPECT_EQ(page->offsetAtPoint(QPoint(cell.left() + 1, cell.center().y())), number + 1);
}

}  // namespace
}  // namespace normodoc
