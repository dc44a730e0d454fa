// The label wrap rule in its plainest form, as an oracle for tests and a baseline for
// benchmarks: each word is tried against the whole line so far, and a word wider than
// the width is broken one grapheme at a time.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace normodoc::testing {

inline QStringList plainWrap(const QString& text, const QFontMetrics& fm, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        int i = 0;
        const int n = paragraph.size();
        while (i < n && paragraph[i] == QLatin1Char(' ')) ++i;
        QString line = paragraph.left(i);
        bool hasWord = false;
        while (i < n) {
            int wordEnd = i;
            while (wordEnd < n && paragraph[wordEnd] != QLatin1Char(' ')) ++wordEnd;
            int blanksEnd = wordEnd;
            while (blanksEnd < n && paragraph[blanksEnd] == QLatin1Char(' ')) ++blanksEnd;
            const QString word = paragraph.mid(i, wordEnd - i);
            const bool wider = fm.horizontalAdvance(word) > width;
            if (hasWord && (wider || fm.horizontalAdvance(line + word) > width)) {
                lines << line;
                line.clear();
            }
            if (!wider) {
                line += word;
            } else {
                // Each line takes graphemes while the next one fits, and at least one.
                QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
                qsizetype from = 0;
                bool lineHasPiece = false;
                for (qsizetype to = graphemes.toNextBoundary(); to > 0;
                     to = graphemes.toNextBoundary()) {
                    const QString grapheme = word.mid(from, to - from);
                    if (lineHasPiece && fm.horizontalAdvance(line + grapheme) > width) {
                        lines << line;
                        line.clear();
                    }
                    line += grapheme;
                    lineHasPiece = true;
                    from = to;
                }
            }
            hasWord = true;
            line += paragraph.mid(wordEnd, blanksEnd - wordEnd);
            i = blanksEnd;
        }
        lines << line;
    }
    return lines;
}

}  // namespace normodoc::testing
