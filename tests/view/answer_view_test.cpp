// The testing panel's question and answer list under mouse and keyboard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "look/look.h"
#include "quiz/gift_bank.h"
#include "support/answer_key_table.h"
#include "support/view_harness.h"

namespace normodoc {
namespace {

using testing::ViewHarness;

// The testing panel in study mode with a run on the topic, chosen from the keyboard.
struct RunningView : ViewHarness {
    QListWidget* list = nullptr;
    RunningView() {
        showActive();
        click("Option12");
        auto* combo = widget<QComboBox>("Razdel");
        for (int i = 0; i < 6; ++i) QTest::keyClick(combo, Qt::Key_Down);
        list = widget<QListWidget>("VarOtvet");
    }
    void clickLine(int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list->viewport(), button, {},
                          list->visualItemRect(list->item(row)).center());
    }
};

TEST(AnswerView, TopicChosenFromTheKeyboardStartsARun) {
    RunningView v;
    EXPECT_EQ(v.h.form.Razdel.text(), "АЛСН и УКБМ");
    EXPECT_EQ(v.list->count(), 5);
    EXPECT_EQ(v.h.form.ColVopros.caption(), "1");
    EXPECT_EQ(QApplication::focusWidget(), v.list);
}

TEST(AnswerView, ClicksTickLinesAndTheHighlightFollows) {
    RunningView v;
    v.clickLine(1);
    v.clickLine(3);
    v.clickLine(4, Qt::RightButton);
    EXPECT_EQ(v.h.form.AnswerCode, 2045);
    v.clickLine(3);
    EXPECT_EQ(v.h.form.AnswerCode, 2005);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(v.list->item(k)->isSelected(), k == 1 || k == 4) << k;
    // Below the last line: nothing changes.
    QTest::mouseClick(v.list->viewport(), Qt::LeftButton, {},
                      QPoint(10, v.list->viewport()->height() - 2));
    EXPECT_EQ(v.h.form.AnswerCode, 2005);
}

// The space bar on the current line is a press of it: the flags, the answer code and
// the highlight change as with a click, so that the highlight always shows the ticks.
// The arrows only move the current line. Every line begins with a blank, which the
// list must not search for.
TEST(AnswerView, SpaceTicksTheCurrentLineAsAClickDoes) {
    RunningView v;
    const auto highlighted = [&v] {
        std::vector<int> rows;
        for (int k = 0; k < v.list->count(); ++k) {
            if (v.list->item(k)->isSelected()) rows.push_back(k);
        }
        return rows;
    };
    constexpr int kClick = -1;  // a click on `row` instead of a key
    struct Step {
        int key;  // or kClick
        int row;  // the line clicked
        int current;
        int code;  // the digit k + 1 in place k for each ticked line k
        std::vector<int> ticked;
    };
    const Step steps[] = {
        {Qt::Key_Home, 0, 0, 0, {}},
        {Qt::Key_Space, 0, 0, 10000, {0}},
        {Qt::Key_Down, 0, 1, 10000, {0}},
        {Qt::Key_Down, 0, 2, 10000, {0}},
        {Qt::Key_Space, 0, 2, 10300, {0, 2}},
        {kClick, 4, 4, 10305, {0, 2, 4}},
        {Qt::Key_Up, 0, 3, 10305, {0, 2, 4}},
        {Qt::Key_Space, 0, 3, 10345, {0, 2, 3, 4}},
        {Qt::Key_Space, 0, 3, 10305, {0, 2, 4}},
        {Qt::Key_Home, 0, 0, 10305, {0, 2, 4}},
        {Qt::Key_Space, 0, 0, 305, {2, 4}},
        {kClick, 2, 2, 5, {4}},
        {Qt::Key_End, 0, 4, 5, {4}},
        {Qt::Key_Space, 0, 4, 0, {}},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.key == kClick) {
            v.clickLine(s.row);
        } else {
            QTest::keyClick(v.list, static_cast<Qt::Key>(s.key));
        }
        EXPECT_EQ(v.list->currentRow(), s.current);
        EXPECT_EQ(v.h.form.AnswerCode, s.code);
        EXPECT_EQ(highlighted(), s.ticked);
    }
}

// What Space ticked is what Return judges: the right lines of the question on display
// ticked from the keyboard count as a right answer.
TEST(AnswerView, ReturnJudgesTheLinesTickedWithSpace) {
    RunningView v;
    auto& f = v.h.form;
    const int question = f.DrawnQuestions[static_cast<std::size_t>(f.QuestionIndex)];
    const auto* row = std::find_if(std::begin(testing::kKey), std::end(testing::kKey),
                                   [question](const auto& r) { return r.question == question; });
    ASSERT_NE(row, std::end(testing::kKey));
    QTest::keyClick(v.list, Qt::Key_Home);
    for (int line = 1; line <= 5; ++line) {
        if (row->rightLines.count(line) != 0) QTest::keyClick(v.list, Qt::Key_Space);
        QTest::keyClick(v.list, Qt::Key_Down);
    }
    QTest::keyClick(v.list, Qt::Key_Return);
    EXPECT_EQ(f.SumPrOtvet.caption(), "1");
    EXPECT_EQ(f.ColVopros.caption(), "2");
    EXPECT_TRUE(v.h.help.requests.empty());  // right: no explanation
}

// Each question's lines come with no current line: the first key goes where it
// says (End to the last line, as in the design's list box, not to the first), and a
// screen reader meets new line objects, which it reads even on the row it was on.
TEST(AnswerView, EachQuestionsLinesStartAfreshForTheKeysAndForAReader) {
    ViewHarness v;
    v.showActive();
    v.click("Option12");
    v.click("Option16");  // test mode: a wrong answer opens nothing
    for (int i = 0; i < 6; ++i) QTest::keyClick(v.widget("Razdel"), Qt::Key_Down);
    auto* answers = v.widget<QListWidget>("VarOtvet");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(answers);
    const struct {
        Qt::Key key;
        int row;
    } kFirstKeys[] = {{Qt::Key_End, 4}, {Qt::Key_Down, 0}, {Qt::Key_Home, 0}};  // a run of four
    for (const auto& first : kFirstKeys) {
        SCOPED_TRACE(first.key);
        QAccessible::Id before = QAccessible::uniqueId(list->child(first.row));
        QTest::keyClick(answers, Qt::Key_Return);  // the next question
        ASSERT_EQ(answers->currentRow(), -1);
        QTest::keyClick(answers, first.key);
        EXPECT_EQ(answers->currentRow(), first.row);
        EXPECT_NE(QAccessible::uniqueId(list->child(first.row)), before);
        EXPECT_EQ(list->child(first.row)->text(QAccessible::Name),
                  answers->item(first.row)->text());
    }
}

TEST(AnswerView, EnterJudgesAndMovesOn) {
    RunningView v;
    auto& f = v.h.form;
    QTest::keyClick(v.list, Qt::Key_Return);
    EXPECT_EQ(f.ColVopros.caption(), "2");
    EXPECT_EQ(v.list->count(), 5);
    EXPECT_EQ(v.list->selectedItems().size(), 0);
}

// The question box keeps its designed place and size (90, 2160, 5205, 480 twips);
// the whole question is its tooltip.
TEST(AnswerView, LongestQuestionAndLinesCanBeReadWhole) {
    RunningView v;
    auto& f = v.h.form;
    auto* vopros = v.widget<QTextEdit>("Vopros");
    for (int q : {25, 17}) {
        f.DrawnQuestions[1] = static_cast<std::int16_t>(q);
        f.QuestionIndex = 1;
        f.ShowQuestion();
        QApplication::processEvents();
        EXPECT_EQ(vopros->geometry(), QRect(6, 144, 347, 32)) << q;
        // In lines no wider than the box.
        const QStringList tip = vopros->toolTip().split('\n');
        for (const QString& line : tip) {
            EXPECT_LE(QFontMetrics(QToolTip::font()).horizontalAdvance(line.trimmed()), 347) << q;
        }
        if (q == 25) {  // more than the box's two lines
            EXPECT_GE(tip.size(), 3);
            EXPECT_EQ(tip.join(QString()),
                      QString("При исправном действии АЛСН и УКБМ показания путевых и "
                              "локомотивного светофоров совпадают и при скорости ниже "
                              "контролируемой свисток ЭПК не прекращается после повторного "
                              "включения машинист должен:"));
        }
        // Whatever does not fit in the two designed lines is reachable by scrolling.
        const int needed = static_cast<int>(vopros->document()->size().height());
        EXPECT_EQ(vopros->verticalScrollBar()->isVisible(), needed > vopros->viewport()->height())
            << q;
        EXPECT_EQ(vopros->verticalScrollBar()->maximum(),
                  std::max(0, needed - vopros->viewport()->height()))
            << q;
        for (int k = 0; k < 5; ++k) {
            const QRect r = v.list->visualItemRect(v.list->item(k));
            EXPECT_LE(r.width(), v.list->viewport()->width()) << q << " line " << k + 1;
            const QFontMetrics fm(v.list->font());
            const int needed = fm.horizontalAdvance(v.list->item(k)->text());
            EXPECT_GE(r.height() / fm.lineSpacing(), (needed + r.width() - 1) / r.width())
                << q << " line " << k + 1;
        }
    }
}

// Regulation wording as answer lines are written: lowercase and capitals, digits,
// abbreviations and punctuation.
constexpr const char* kTypicalText =
    "Машинист обязан перед отправлением поезда убедиться в исправности тормозов, устройств "
    "безопасности и радиосвязи, проверить показания локомотивного светофора и сверить их с "
    "показаниями путевого светофора. При срабатывании автостопа или появлении на локомотивном "
    "светофоре красно-жёлтого огня машинист должен принять меры к остановке поезда служебным "
    "торможением и доложить поездному диспетчеру. Запрещается отключать устройства АЛСН и УКБМ "
    "в пути следования без разрешения, кроме случаев их неисправности, о чём делается запись в "
    "журнале технического состояния локомотива. Колёсные пары осматриваются при каждой приёмке "
    "локомотива; ползун на поверхности катания глубиной более 1 мм не допускается. Сокращённое "
    "опробование тормозов производится после смены кабины управления, прицепки локомотива к "
    "составу и разъединения рукавов тормозной магистрали.";

// The checker's figure kAnswerLineShown is the longest answer line of typical text,
// " k. " included, that the list always shows in one row: the fewest characters it
// shows of a line begun at any word of the text above, at the design font and with no
// scroll bar. The list's width or font changed by more than a character of such text
// fails this.
TEST(AnswerView, TheCheckersLineLengthIsWhatTheListShowsInOneRow) {
    RunningView v;
    if (v.list->font().family() == QStringLiteral("MS Sans Serif")) {
        GTEST_SKIP() << "the figure is measured with the 11-pixel fallback face";
    }
    ASSERT_EQ(v.list->font(), designFont(false));
    const int row = QFontMetrics(v.list->font()).lineSpacing();
    auto& lines = v.h.form.VarOtvet;
    bool scrolled = false;
    const auto oneRow = [&](const QString& line) {
        lines.clear();
        lines.addItem(line.toStdString());
        QApplication::processEvents();
        scrolled = scrolled || v.list->verticalScrollBar()->isVisible();
        return v.list->visualItemRect(v.list->item(0)).height() == row;
    };
    const QString text = QString::fromUtf8(kTypicalText);
    const QString twice = text + QLatin1Char(' ') + text;
    std::vector<int> shown;
    for (int from = 0; from < text.size(); ++from) {
        if (from > 0 && text[from - 1] != QLatin1Char(' ')) continue;
        int n = 1;
        while (n < 200 && oneRow(QStringLiteral(" 1. ") + twice.mid(from, n + 1))) ++n;
        shown.push_back(4 + n);
    }
    ASSERT_FALSE(scrolled) << "a line of two rows made the list scroll";
    std::sort(shown.begin(), shown.end());
    const int fewest = shown.front();
    EXPECT_LE(std::abs(fewest - static_cast<int>(kAnswerLineShown)), 1)
        << "the list shows " << fewest << " characters of every line of typical text (median "
        << shown[shown.size() / 2] << ", most " << shown.back() << "); kAnswerLineShown is "
        << kAnswerLineShown;
}

}  // namespace
}  // namespace normodoc
