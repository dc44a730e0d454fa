// Text wrapped at a width, and the label that shows it.

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "view/pixel_grid.h"
#include "view/widgets.h"

namespace normodoc {

namespace {

// The most UTF-16 units that a line of a word wider than the width holds, and the most
// blanks of a run that a line keeps. Visible characters and blanks are wider than a
// quarter of a pixel, so that many of them overflow the line; it bounds the work for a
// word of marks or zero-width characters, which never would.
qsizetype brokenLineLimit(int width) {
    return 4 * qsizetype(std::max(width, 0)) + 32;
}

bool endsWord(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\n');
}

bool hasControl(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

}  // namespace

QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width, int maxLines,
                     qsizetype* measured) {
    // Each piece is measured once; the line a word would join is measured whole only
    // when the running sum lands near the width, where kerning and the rounding of
    // each piece since the last whole measure could decide. So the cost grows with
    // the text, not with the square of a line's length. A word wider than the width
    // is measured only as far as the lines it fills, and a word is looked for no
    // further than such a line reaches: the cost of a text without blanks grows
    // with the lines asked for, not with the text.
    const auto measure = [&](QStringView piece) {
        if (measured != nullptr) *measured += piece.size();
        return metrics.horizontalAdvance(piece.toString());
    };
    const qsizetype limit = brokenLineLimit(width);
    const qsizetype n = text.size();
    QStringList lines;
    const auto full = [&] { return maxLines >= 0 && lines.size() >= maxLines; };
    qsizetype i = 0;  // where the paragraph or the next token begins
    while (!full()) {
        // Tokens of a paragraph: leading blanks, then (word, following blanks) pairs.
        // A run of blanks is kept only as far as a broken line may reach: the rest lies
        // past the right edge, and so does anything after it on its line.
        qsizetype blanksEnd = i;
        while (blanksEnd < n && text[blanksEnd] == QLatin1Char(' ')) ++blanksEnd;
        QString line = text.mid(i, std::min(blanksEnd - i, limit));
        int lineWidth = measure(line);
        int pieces = 1;
        bool lineHasWord = false;
        i = blanksEnd;
        while (i < n && text[i] != QLatin1Char('\n')) {
            qsizetype wordEnd = i;
            const qsizetype lookEnd = std::min(n, i + limit + 1);
            while (wordEnd < lookEnd && !endsWord(text[wordEnd])) ++wordEnd;
            const QStringView word = QStringView(text).mid(i, wordEnd - i);
            // A word longer than a broken line may hold is taken as wider than the width.
            const bool tooLong = word.size() > limit;
            const int wordWidth = tooLong ? 0 : measure(word);
            // A tab's width depends on where it stands: such a word is measured in
            // its line.
            bool placed = !tooLong && hasControl(word);
            if (tooLong || wordWidth > width) {
                // Starts a line, or joins the leading blanks, and is broken between
                // graphemes: each line takes them while the next one fits, and at least
                // one. The last piece goes on as a word.
                if (lineHasWord) {
                    lines << line;
                    if (full()) return lines;
                    line.clear();
                }
                qsizetype at = i;
                for (;;) {
                    // The graphemes up to the word's end, or as far as a line may reach;
                    // a boundary at the end of that window counts only at the word's end.
                    qsizetype end = at;
                    const qsizetype windowEnd = std::min(n, at + limit);
                    while (end < windowEnd && !endsWord(text[end])) ++end;
                    const bool wordEnds = end == n || endsWord(text[end]);
                    const QStringView window = QStringView(text).mid(at, end - at);
                    std::vector<qsizetype> ends;
                    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
                    for (qsizetype e = graphemes.toNextBoundary(); e > 0;
                         e = graphemes.toNextBoundary()) {
                        if (e < window.size() || wordEnds) ends.push_back(e);
                    }
                    if (ends.empty()) {
                        // One grapheme longer than a line may hold: cut between code points.
                        qsizetype cut = window.size();
                        if (cut > 1 && window[cut - 1].isHighSurrogate()) --cut;
                        ends.push_back(cut);
                    }
                    // The most graphemes that fit, found by doubling and then halving:
                    // the width of a line grows with each grapheme put on it.
                    const auto widthWith = [&](std::size_t count) {
                        QString candidate = line;
                        candidate += window.left(ends[count - 1]);
                        return measure(candidate);
                    };
                    std::size_t fit = 1;
                    int fitWidth = widthWith(1);
                    if (fitWidth <= width) {
                        std::size_t over = ends.size() + 1;  // the fewest known not to fit
                        for (std::size_t next = 2; next <= ends.size(); next *= 2) {
                            const int w = widthWith(next);
                            if (w > width) {
                                over = next;
                                break;
                            }
                            fit = next;
                            fitWidth = w;
                        }
                        if (over > ends.size() && fit < ends.size()) {
                            const int w = widthWith(ends.size());
                            if (w <= width) {
                                fit = ends.size();
                                fitWidth = w;
                            } else {
                                over = ends.size();
                            }
                        }
                        while (over - fit > 1 && over <= ends.size()) {
                            const std::size_t middle = fit + (over - fit) / 2;
                            const int w = widthWith(middle);
                            if (w <= width) {
                                fit = middle;
                                fitWidth = w;
                            } else {
                                over = middle;
                            }
                        }
                    }
                    const QStringView piece = window.left(ends[fit - 1]);
                    line += piece;
                    lineWidth = fitWidth;
                    at += piece.size();
                    if (wordEnds && fit == ends.size()) {
                        placed = hasControl(piece);
                        break;
                    }
                    lines << line;
                    if (full()) return lines;
                    line.clear();
                }
                wordEnd = at;
                pieces = 0;
            } else {
                // Trailing blanks of a line do not count against the width.
                bool fits = true;
                int exactWidth = -1;  // of line + word, where measured
                if (lineHasWord) {
                    const int estimate = lineWidth + wordWidth;
                    const int slack = 2 + metrics.averageCharWidth() + pieces;
                    if (placed || (estimate >= width - slack && estimate <= width + slack)) {
                        QString candidate = line;
                        candidate += word;
                        exactWidth = measure(candidate);
                        fits = exactWidth <= width;
                    } else {
                        fits = estimate <= width;
                    }
                }
                if (fits) {
                    line += word;
                    lineWidth = exactWidth >= 0 ? exactWidth : lineWidth + wordWidth;
                    pieces = exactWidth >= 0 ? 0 : pieces + 1;
                } else {
                    lines << line;
                    if (full()) return lines;
                    line = word.toString();
                    lineWidth = wordWidth;
                    pieces = 1;
                }
            }
            lineHasWord = true;
            qsizetype blanksEnd = wordEnd;
            while (blanksEnd < n && text[blanksEnd] == QLatin1Char(' ')) ++blanksEnd;
            const QStringView blanks =
                QStringView(text).mid(wordEnd, std::min(blanksEnd - wordEnd, limit));
            line += blanks;
            lineWidth = placed ? measure(line) : lineWidth + measure(blanks);
            ++pieces;
            i = blanksEnd;
        }
        lines << line;
        if (i >= n) break;
        ++i;  // past the line break
    }
    return lines;
}

void LabelWidget::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    forgetLines();
    update();
}

void LabelWidget::forgetLines() {
    lines_.clear();
    linesComplete_ = false;
}

void LabelWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) forgetLines();
    QWidget::changeEvent(event);
}

const QStringList& LabelWidget::wrappedLines(int atLeast) const {
    const int width = textRect().width();
    if (width != wrappedWidth_) {
        lines_.clear();
        linesComplete_ = false;
    }
    if (!linesComplete_ && (atLeast < 0 || lines_.size() < atLeast)) {
        // A line more than asked for tells whether the text ends there.
        const int wanted = atLeast < 0 ? -1 : std::max<int>(atLeast, 2 * lines_.size()) + 1;
        lines_ = wrapText(text_, QFontMetrics(font()), width, wanted);
        linesComplete_ = wanted < 0 || lines_.size() < wanted;
        wrappedWidth_ = width;
    }
    return lines_;
}

QRect LabelWidget::textRect() const {
    return border_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

QStringList LabelWidget::lines() const {
    return wrappedLines(-1);
}

void LabelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (border_) PixelGrid(p, *this).outline(rect(), Qt::black);
    const QRect area = textRect();
    p.setClipRect(area);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    int y = area.top();
    // Only the lines that fit are wrapped for drawing.
    const int visibleLines = area.height() / std::max(1, fm.height()) + 1;
    const QStringList& lines = wrappedLines(visibleLines);
    for (const QString& line : lines) {
        const int lineWidth = std::min(fm.horizontalAdvance(line), area.width());
        int x = area.left();
        if (alignment_ & Qt::AlignHCenter) x += (area.width() - lineWidth) / 2;
        if (alignment_ & Qt::AlignRight) x += area.width() - lineWidth;
        p.drawText(x, y + fm.ascent(), line);
        y += fm.height();
        if (y >= area.bottom()) break;
    }
}

}  // namespace normodoc
