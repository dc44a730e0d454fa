// Wrapped label text: the lines agree with a plain word-by-word wrap, also after the
// text, the width or the font changes and after a paint that wrapped only the top.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPixmap>

#include "qt/look.h"
#include "qt/widgets.h"
#include "support/plain_wrap.h"

namespace normodoc {
namespace {

using testing::plainWrap;

const QString kTexts[] = {
    QStringLiteral("   При ответе необходимо выбрать, по Вашему мнению, правильный вариант. "
                   "Если таких ответов несколько, то отметить все пункты и нажать клавишу "
                   "'ЕNTER'"),
    // Kerning pairs across the blanks, and runs of one narrow letter.
    QStringLiteral("AV AT Ty Yo LT WA  Te P. r, ff ll ii jj 1111 iiiiiiii WWWW VA. T, Y."),
    QStringLiteral("слово\n\n  абзац   с    широкими     пробелами\nконец   "),
    QStringLiteral("СловоБезПробеловДлиннееЛюбойШириныИЕщёДлиннееЕщёИЕщё a b"),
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
