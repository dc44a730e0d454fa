// Wrapped label text: the lines agree with a plain word-by-word wrap, also after the
// text, the width or the font changes and after a paint that wrapped only the top; a
// word without end costs no more than the lines asked for.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPixmap>
#include <functional>

#include "look/look.h"
#include "support/plain_wrap.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

using testing::plainWrap;
using namespace Qt::StringLiterals;

const QString kTexts[] = {
    QStringLiteral("   При ответе необходимо выбрать, по Вашему мнению, правильный вариант. "
                   "Если таких ответов несколько, то отметить все пункты и нажать клавишу "
                   "'ЕNTER'"),
    // Kerning pairs across the blanks, and runs of one narrow letter.
    QStringLiteral("AV AT Ty Yo LT WA  Te P. r, ff ll ii jj 1111 iiiiiiii WWWW VA. T, Y."),
    QStringLiteral("слово\n\n  абзац   с    широкими     пробелами\nконец   "),
    QStringLiteral("СловоБезПробеловДлиннееЛюбойШириныИЕщёДлиннееЕщёИЕщё a b"),
    // Words wider than most widths: kerning pairs and ligatures, then letters with
    // combining marks and characters outside the basic plane, which stay whole.
    QStringLiteral("x AVAVAVTyTyTyWAWAffiffiLTLT.V.V.V.Y,Y,Yo a VAVAVAVAVAVAVAVAVAVAVAVA"),
    QString::fromUtf16(
        u"  \u0438\u0306\u0438\u0306\u0438\u0306\u0438\u0306\u0438\u0306e\u0301e\u0301"
        u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\u0439\u0439\u0439"
        u"\u0439\u0439 \U0001F600"),
    QStringLiteral("ЦРБ/162 26.04.93 В-1129у ТБ-2/8 abc αβγ 漢字 \t tab"),
    QString(),
};

TEST(Wrap, AgreesWithThePlainWrapAtEveryWidth) {
    const QFontMetrics fm(designFont(false));
    for (const QString& text : kTexts) {
        for (int width = 1; width <= 400; width += 3) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
            const QStringList expected = plainWrap(text, fm, width);
            ASSERT_EQ(wrapText(text, fm, width), expected);
            // A limited wrap gives the first lines of the whole one.
            for (int limit : {0, 1, 2, 5}) {
                ASSERT_EQ(wrapText(text, fm, width, limit), expected.mid(0, limit));
            }
        }
    }
}

// Damaged or hostile texts by the megabyte: what wrapping the lines a label shows
// measures does not grow with the text, and is a few times what those lines hold.
TEST(Wrap, ATextWiderThanItsLinesCostsOnlyTheLinesAskedFor) {
    const QFontMetrics fm(designFont(false));
    const int width = 337;  // TextLab
    const int shown = 8;    // lines of TextLab in search mode, and more
    const auto repeated = [](const QString& head, const QString& unit, const QString& tail,
                             qsizetype size) {
        QString text = head;
        while (text.size() < size) text += unit;
        return text + tail;
    };
    const auto runTogether = [](qsizetype size) {
        QString text;
        for (int i = 0; text.size() < size; ++i) text += QStringLiteral("слово%1").arg(i);
        return text;
    };
    struct Case {
        const char* what;
        std::function<QString(qsizetype)> make;
    };
    const Case cases[] = {
        {"words run together", runTogether},
        {"zero-width spaces", [&](qsizetype size) { return repeated({}, u"\u200b"_s, {}, size); }},
        {"one letter under marks",
         [&](qsizetype size) { return repeated(u"a"_s, u"\u0301"_s, {}, size); }},
        {"tabs", [&](qsizetype size) { return repeated({}, u"\t"_s, {}, size); }},
        {"a run of blanks between two words",
         [&](qsizetype size) { return repeated(u"слово"_s, u" "_s, u"конец"_s, size); }},
        {"leading blanks", [&](qsizetype size) { return repeated({}, u" "_s, u"конец"_s, size); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString small = c.make(200'000);
        const QString large = c.make(2'000'000);
        qsizetype measuredSmall = 0, measuredLarge = 0;
        const QStringList lines = wrapText(small, fm, width, shown, &measuredSmall);
        qsizetype shownUnits = 0;
        for (const QString& line : lines) shownUnits += line.size();
        // Compared without printing: a failure would print megabytes.
        ASSERT_LT(shownUnits, small.size() / 10);
        EXPECT_TRUE(wrapText(large, fm, width, shown, &measuredLarge) == lines);
        EXPECT_EQ(measuredLarge, measuredSmall);
        // Each line shown is measured a few times over, and nothing else.
        EXPECT_LE(measuredSmall, 16 * shownUnits);
    }
    // The lines themselves are those of the plain wrap.
    const QString text = runTogether(2'000'000);
    const QStringList lines = wrapText(text, fm, width, shown);
    ASSERT_LT(lines.join(QString()).size(), 5000);
    EXPECT_EQ(lines, plainWrap(text.left(5000), fm, width).mid(0, shown));
}

QString manyWords(int words) {
    QString text;
    for (int i = 0; i < words; ++i) text += QStringLiteral("слово%1 ").arg(i);
    return text;
}

TEST(Label, LinesFollowTextWidthAndFont) {
    LabelWidget label(nullptr, Qt::AlignLeft, false);
    label.setFont(designFont(false));
    label.resize(120, 40);
    const auto expect = [&](const QString& text) {
        return plainWrap(text, QFontMetrics(label.font()), label.width());
    };

    const QString first = manyWords(40);
    label.setText(first);
    // Painting wraps only the lines that fit; the full list is still all of them.
    label.grab();
    EXPECT_EQ(label.lines(), expect(first));
    EXPECT_GT(label.lines().size(), 10);

    label.resize(200, 40);
    label.grab();
    EXPECT_EQ(label.lines(), expect(first));

    const QString second = QStringLiteral("Краткое содержание документа");
    label.setText(second);
    EXPECT_EQ(label.lines(), expect(second));

    label.resize(60, 40);
    EXPECT_EQ(label.lines(), expect(second));

    label.resize(200, 40);
    label.setText(first);
    const QStringList atDesignSize = label.lines();
    QFont large = designFont(true);
    large.setPixelSize(22);
    label.setFont(large);
    ASSERT_NE(expect(first), atDesignSize);
    EXPECT_EQ(label.lines(), expect(first));

    label.grab();
    label.setText(first.left(30));
    EXPECT_EQ(label.lines(), expect(first.left(30)));
}

}  // namespace
}  // namespace normodoc
