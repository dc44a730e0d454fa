// The label wrap rule in its plainest form, as an oracle for tests and a baseline for
// benchmarks: each word is tried against the whole line so far.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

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
            if (hasWord && fm.horizontalAdvance(line + word) > width) {
                lines << line;
                line = word;
            } else {
                line += word;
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
