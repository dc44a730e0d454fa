#include "view/widgets.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QShortcut>
#include <QStyleOptionFocusRect>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "look/look.h"
#include "look/plain_text.h"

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

namespace {

constexpr QColor kShadow(128, 128, 128);
constexpr QColor kLight(255, 255, 255);

// Borders drawn in whole device pixels, so that they stay crisp and even at any
// scale: a line one pixel wide at the design scale is max(1, floor(scale)) device
// pixels wide, and an edge at a logical coordinate lies on the device pixel edge
// the toolkit rounds it to when it clips the widget (the coordinate within the
// window, scaled and rounded), so that a border at the widget's edge is neither
// clipped nor covered by a child.
class PixelGrid {
  public:
    PixelGrid(QPainter& p, const QWidget& widget)
        : p_(p),
          scale_(widget.devicePixelRatioF()),
          origin_(widget.mapTo(widget.window(), QPoint(0, 0))) {
        thickness_ = std::max(1, static_cast<int>(std::floor(scale_ + 1e-6)));
    }

    int thickness() const { return thickness_; }
    // The device pixel edge, within the window, of a logical x or y of the widget.
    int x(double logical) const { return qRound((origin_.x() + logical) * scale_); }
    int y(double logical) const { return qRound((origin_.y() + logical) * scale_); }
    // Fills the device pixels [x0, x1) x [y0, y1) of the window.
    void fill(int x0, int y0, int x1, int y1, const QColor& colour) {
        if (x1 <= x0 || y1 <= y0) return;
        const QPointF topLeft(x0 / scale_ - origin_.x(), y0 / scale_ - origin_.y());
        const QPointF bottomRight(x1 / scale_ - origin_.x(), y1 / scale_ - origin_.y());
        p_.fillRect(QRectF(topLeft, bottomRight), colour);
    }
    // A one-line outline along the inside of the logical rectangle.
    void outline(const QRectF& r, const QColor& colour) {
        const int t = thickness_;
        const int l = x(r.left()), top = y(r.top()), rt = x(r.right()), b = y(r.bottom());
        fill(l, top, rt, top + t, colour);
        fill(l, b - t, rt, b, colour);
        fill(l, top + t, l + t, b - t, colour);
        fill(rt - t, top + t, rt, b - t, colour);
    }

  private:
    QPainter& p_;
    double scale_;
    QPoint origin_;
    int thickness_ = 1;
};

}  // namespace

FrameWidget::FrameWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void FrameWidget::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void FrameWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int y = caption_.isEmpty() ? 0 : fm.height() / 2;
    {
        // Etched: a shadow outline one line in from the right and bottom, a light
        // one one line in from the left and top.
        PixelGrid g(p, *this);
        const int t = g.thickness();
        const int l = g.x(0), top = g.y(y), r = g.x(width()), b = g.y(height());
        g.fill(l, top, r - t, top + t, kShadow);
        g.fill(l, top, l + t, b - t, kShadow);
        g.fill(r - 2 * t, top, r - t, b - t, kShadow);
        g.fill(l, b - 2 * t, r - t, b - t, kShadow);
        g.fill(l + t, top + t, r - 2 * t, top + 2 * t, kLight);
        g.fill(l + t, top + t, l + 2 * t, b - 2 * t, kLight);
        g.fill(l, b - t, r, b, kLight);
        g.fill(r - t, top, r, b, kLight);
    }
    if (!caption_.isEmpty()) {
        const int x = 8;
        const int textWidth = fm.horizontalAdvance(caption_);
        p.fillRect(x - 1, 0, textWidth + 2, fm.height(), palette().window());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(x, 0, textWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }
}

LabelWidget::LabelWidget(QWidget* parent, Qt::Alignment alignment, bool border)
    : QWidget(parent), alignment_(alignment), border_(border) {
    setAutoFillBackground(true);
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

QImage inWindowFormat(const QImage& image) {
    if (image.format() != QImage::Format_Indexed8) {
        return image.convertToFormat(QImage::Format_RGB32);
    }
    // By hand: the toolkit converts large images on threads it starts for them.
    QImage out(image.size(), QImage::Format_RGB32);
    if (out.isNull()) return {};
    std::array<QRgb, 256> table;
    table.fill(qRgb(0, 0, 0));
    const QList<QRgb> colours = image.colorTable();
    for (qsizetype i = 0; i < colours.size() && i < 256; ++i) {
        table[std::size_t(i)] = colours[i] | 0xff000000;
    }
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = table[in[x]];
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

QImage readBitmap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    const auto size = static_cast<quint64>(data.size());
    auto u16 = [&](qsizetype at) -> quint32 {
        return static_cast<uchar>(data[at]) | static_cast<uchar>(data[at + 1]) << 8;
    };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    // File header (14 bytes), then an information header of at least 40.
    if (size < 54 || !data.startsWith("BM") || u32(14) < 40 || u16(26) != 1 || u16(28) != 8 ||
        u32(30) != 0) {
        return QImage(path);
    }
    const auto width = static_cast<qint32>(u32(18));
    const auto height = static_cast<qint32>(u32(22));
    const quint64 paletteAt = 14 + quint64(u32(14));
    const quint64 colours = u32(46) == 0 ? 256 : u32(46);
    const quint64 pixelsAt = u32(10);
    if (width <= 0 || width > 32767 || height == 0 || height < -32767 || height > 32767 ||
        colours > 256 || paletteAt + 4 * colours > pixelsAt) {
        return QImage(path);
    }
    const int rows = height < 0 ? -height : height;
    const quint64 stride = (quint64(width) + 3) & ~quint64(3);
    if (pixelsAt + stride * quint64(rows) > size) return {};  // cut short

    QImage image(width, rows, QImage::Format_Indexed8);
    if (image.isNull()) return {};
    // Indices past the palette show black.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (quint64 i = 0; i < colours; ++i) {
        const auto at = static_cast<qsizetype>(paletteAt + 4 * i);
        table[qsizetype(i)] = qRgb(static_cast<uchar>(data[at + 2]),
                                   static_cast<uchar>(data[at + 1]), static_cast<uchar>(data[at]));
    }
    image.setColorTable(table);
    // Rows are stored bottom-up unless the height is negative.
    for (int y = 0; y < rows; ++y) {
        const char* row = data.constData() + pixelsAt + stride * quint64(y);
        std::memcpy(image.scanLine(height < 0 ? y : rows - 1 - y), row, std::size_t(width));
    }
    if (const auto x = static_cast<qint32>(u32(38)); x > 0) image.setDotsPerMeterX(x);
    if (const auto y = static_cast<qint32>(u32(42)); y > 0) image.setDotsPerMeterY(y);
    return inWindowFormat(image);
}

PictureWidget::PictureWidget(QWidget* parent, QImage image)
    : QWidget(parent), image_(std::move(image)), client_(new QWidget(this)) {
    setAutoFillBackground(true);
    client_->setObjectName(QStringLiteral("clientArea"));
}

// The photograph drawn at twice the size, for screens of 1.5 times the density and
// more; taken only when it is the double of the image given.
const QImage& PictureWidget::doubled() {
    if (!doubledRead_) {
        doubledRead_ = true;
        // Expanded like the bitmap, so that it is painted as a plain copy.
        QImage doubled = inWindowFormat(readPng(QStringLiteral(":/images/background@2x.png")));
        if (!image_.isNull() && doubled.size() == image_.size() * 2) {
            doubled.setDevicePixelRatio(2);
            doubled_ = std::move(doubled);
        }
    }
    return doubled_;
}

void PictureWidget::resizeEvent(QResizeEvent*) {
    client_->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inside);
    const qreal ratio = devicePixelRatioF();
    const QImage& image = ratio >= 1.5 && !doubled().isNull() ? doubled_ : image_;
    // Scaled to a ratio other than its own, the photograph is filtered rather than
    // shown with doubled or dropped pixels.
    p.setRenderHint(QPainter::SmoothPixmapTransform, image.devicePixelRatio() != ratio);
    p.drawImage(inside.topLeft(), image);
    p.setClipping(false);
    PixelGrid(p, *this).outline(rect(), Qt::black);
}

namespace {

// A navigator button face: one or two triangles, with a bar at the outer end for
// first and last.
QIcon navigatorIcon(NavigatorWidget::Move move) {
    QPixmap pixmap(11, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const bool back = move == NavigatorWidget::First || move == NavigatorWidget::Previous;
    const bool end = move == NavigatorWidget::First || move == NavigatorWidget::Last;
    auto triangle = [&](int x) {
        QPolygon t;
        if (back)
            t << QPoint(x + 4, 0) << QPoint(x, 4) << QPoint(x + 4, 8);
        else
            t << QPoint(x, 0) << QPoint(x + 4, 4) << QPoint(x, 8);
        p.drawPolygon(t);
    };
    if (end) {
        p.fillRect(back ? 1 : 8, 0, 2, 9, Qt::black);
        triangle(back ? 4 : 3);
    } else {
        triangle(3);
    }
    return QIcon(pixmap);
}

}  // namespace

QKeySequence NavigatorWidget::shortcut(Move move) {
    switch (move) {
        case First:
            return QKeySequence(Qt::CTRL | Qt::Key_Home);
        case Previous:
            return QKeySequence(Qt::CTRL | Qt::Key_PageUp);
        case Next:
            return QKeySequence(Qt::CTRL | Qt::Key_PageDown);
        case Last:
            break;
    }
    return QKeySequence(Qt::CTRL | Qt::Key_End);
}

NavigatorWidget::NavigatorWidget(QWidget* parent, const QString& name) : QWidget(parent) {
    setAutoFillBackground(true);
    static const char* const names[] = {"First", "Previous", "Next", "Last"};
    static const char* const titles[] = {"Первая запись", "Предыдущая запись", "Следующая запись",
                                         "Последняя запись"};
    for (int m = First; m <= Last; ++m) {
        auto* b = new QPushButton(this);
        b->setObjectName(name + QLatin1String(names[m]));
        const QString title = QString::fromUtf8(titles[m]);
        b->setAccessibleName(title);
        // The key names come from Qt's translations.
        b->setToolTip(plainToolTip(
            title + QStringLiteral(" (") +
            shortcut(static_cast<Move>(m)).toString(QKeySequence::NativeText) + QLatin1Char(')')));
        b->setFocusPolicy(Qt::NoFocus);
        // A shortcut of a hidden widget is not active.
        auto* key = new QShortcut(shortcut(static_cast<Move>(m)), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, b, [b] { b->click(); });
        b->setIcon(navigatorIcon(static_cast<Move>(m)));
        b->setIconSize(QSize(11, 9));
        buttons_[m] = b;
    }
}

void NavigatorWidget::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void NavigatorWidget::resizeEvent(QResizeEvent*) {
    const int h = height();
    const int bw = h;  // square buttons
    buttons_[First]->setGeometry(0, 0, bw, h);
    buttons_[Previous]->setGeometry(bw, 0, bw, h);
    buttons_[Next]->setGeometry(width() - 2 * bw, 0, bw, h);
    buttons_[Last]->setGeometry(width() - bw, 0, bw, h);
}

void NavigatorWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int bw = height();
    const QRect area(2 * bw, 0, width() - 4 * bw, height());
    PixelGrid(p, *this).outline(area, Qt::black);
    p.setPen(palette().color(QPalette::WindowText));
    p.setClipRect(area.adjusted(1, 1, -1, -1));
    p.drawText(area.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

QStringList ListLineDelegate::rows(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QString text = index.data().toString();
    if (!wrap_) return {text};
    return wrapText(text, QFontMetrics(option.font), textWidth(option));
}

QSize ListLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QFontMetrics fm(option.font);
    const auto lines = rows(option, index).size();
    return {textWidth(option) + 2 * kMargin,
            static_cast<int>(std::max<qsizetype>(lines, 1)) * fm.lineSpacing()};
}

void ListLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    if (selected) painter->fillRect(option.rect, pal.brush(QPalette::Highlight));
    painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QFontMetrics fm(option.font);
    painter->setClipRect(option.rect, Qt::IntersectClip);
    int y = option.rect.top();
    for (const QString& line : rows(option, index)) {
        painter->drawText(option.rect.left() + kMargin, y + fm.ascent(), line);
        y += fm.lineSpacing();
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = pal.color(selected ? QPalette::Highlight : QPalette::Base);
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter,
                                              option.widget);
    }
    painter->restore();
}

int ListLineDelegate::textWidth(const QStyleOptionViewItem& option) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return std::max(width - 2 * kMargin, 1);
}

namespace {

// The ListWidget whose QListWidget part is being constructed on this thread.
struct ListBeingMade {
    bool active = false;
    const QWidget* parent = nullptr;
    ListWidget::Lines lines = ListWidget::Lines::Selected;
};
thread_local ListBeingMade listBeingMade;

}  // namespace

QWidget* ListWidget::beingMade(QWidget* parent, Lines lines) {
    listBeingMade = {true, parent, lines};
    return parent;
}

ListWidget::ListWidget(QWidget* parent, Lines lines)
    : QListWidget(beingMade(parent, lines)), lines_(lines) {
    listBeingMade = {};
}

ListWidget::Lines ListWidget::linesOf(const QListWidget* list) {
    if (const auto* own = dynamic_cast<const ListWidget*>(list)) return own->lines_;
    if (listBeingMade.active && list->parentWidget() == listBeingMade.parent) {
        return listBeingMade.lines;
    }
    return Lines::Selected;
}

void ListWidget::keyboardSearch(const QString&) {}

void ListWidget::keyPressEvent(QKeyEvent* event) {
    if (lines_ == Lines::Pressed && event->key() == Qt::Key_Space) {
        if (onSpace && currentRow() >= 0) onSpace(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool ListWidget::event(QEvent* event) {
    const bool handled = QListWidget::event(event);
    if (event->type() == QEvent::Paint) {
        // The frame is one line at the design scale: the ring of device pixels
        // between the outer edge and the inside, cleared, then the line along the
        // outer edge.
        QPainter p(this);
        PixelGrid g(p, *this);
        const int w = width(), h = height();
        const QColor back = palette().color(QPalette::Window);
        g.fill(g.x(0), g.y(0), g.x(w), g.y(1), back);
        g.fill(g.x(0), g.y(h - 1), g.x(w), g.y(h), back);
        g.fill(g.x(0), g.y(0), g.x(1), g.y(h), back);
        g.fill(g.x(w - 1), g.y(0), g.x(w), g.y(h), back);
        g.outline(rect(), Qt::black);
    }
    return handled;
}

void ListWidget::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    if (selectionMode() == SingleSelection && selectedItems().isEmpty()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

OptionWidget::OptionWidget(QWidget* parent) : QRadioButton(parent) {
    setAutoExclusive(false);
}

void OptionWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            if (onArrow) onArrow(-1);
            return;
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (onArrow) onArrow(+1);
            return;
        default:
            QRadioButton::keyPressEvent(event);
    }
}

void CommandWidget::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries the keypad modifier.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TopicBox::TopicBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Return would otherwise look the typed text up among the lines and choose it.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) { activatedLine(index); });
}

bool TopicBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TopicBox::hidePopup() {
    // A line picked in the drop-down list closes it first and is then activated.
    choosing_ = true;
    QComboBox::hidePopup();
    QTimer::singleShot(0, this, [this] { choosing_ = false; });
}

void TopicBox::keyPressEvent(QKeyEvent* event) {
    // The box hands keys on to its edit field, past the filter above.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    choosing_ = true;
    QComboBox::keyPressEvent(event);
    choosing_ = false;
}

void TopicBox::wheelEvent(QWheelEvent* event) {
    // Only the box with the keyboard focus: a wheel turned while merely passing over
    // it must not change the topic, which ends the run on display.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    choosing_ = true;
    QComboBox::wheelEvent(event);
    choosing_ = false;
}

void TopicBox::activatedLine(int index) {
    // Leaving the box activates a line whose text was typed in: not a choice.
    if (!choosing_) return;
    choosing_ = false;
    if (onChoose) onChoose(index);
}

}  // namespace normodoc
