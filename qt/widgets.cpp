#include "qt/widgets.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace normodoc {

QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width, int maxLines) {
    // Each piece is measured once; the line a word would join is measured whole only
    // when the running sum lands near the width, where kerning and the rounding of
    // each piece since the last whole measure could decide. So the cost grows with
    // the text, not with the square of a line's length.
    const auto measure = [&](QStringView piece) {
        return metrics.horizontalAdvance(piece.toString());
    };
    QStringList lines;
    int start = 0;
    while (start <= text.size() && (maxLines < 0 || lines.size() < maxLines)) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        const QStringView paragraph = QStringView(text).mid(start, end - start);
        start = end + 1;
        // Tokens: leading blanks, then (word, following blanks) pairs.
        int i = 0;
        const int n = paragraph.size();
        while (i < n && paragraph[i] == QLatin1Char(' ')) ++i;
        QString line = paragraph.left(i).toString();
        int lineWidth = measure(line);
        int pieces = 1;
        bool lineHasWord = false;
        while (i < n) {
            int wordEnd = i;
            while (wordEnd < n && paragraph[wordEnd] != QLatin1Char(' ')) ++wordEnd;
            int blanksEnd = wordEnd;
            while (blanksEnd < n && paragraph[blanksEnd] == QLatin1Char(' ')) ++blanksEnd;
            const QStringView word = paragraph.mid(i, wordEnd - i);
            const QStringView blanks = paragraph.mid(wordEnd, blanksEnd - wordEnd);
            const int wordWidth = measure(word);
            // A tab's width depends on where it stands: such a word is measured in
            // its line.
            const bool placed =
                std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x20; });
            // Trailing blanks of a line do not count against the width.
            bool fits = true;
            int exactWidth = -1;  // of line + word, where measured
            if (lineHasWord) {
                const int estimate = lineWidth + wordWidth;
                const int slack = 2 + metrics.averageCharWidth() + pieces;
                if (placed || (estimate >= width - slack && estimate <= width + slack)) {
                    exactWidth = metrics.horizontalAdvance(line + word.toString());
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
                if (maxLines >= 0 && lines.size() >= maxLines) return lines;
                line = word.toString();
                lineWidth = wordWidth;
                pieces = 1;
            }
            lineHasWord = true;
            line += blanks;
            lineWidth = placed ? measure(line) : lineWidth + measure(blanks);
            ++pieces;
            i = blanksEnd;
        }
        lines << line;
    }
    return lines;
}

namespace {

constexpr QColor kShadow(128, 128, 128);
constexpr QColor kLight(255, 255, 255);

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
    const int y = fm.height() / 2;
    const int w = width(), h = height();
    p.setPen(kShadow);
    p.drawRect(0, y, w - 2, h - y - 2);
    p.setPen(kLight);
    p.drawLine(1, y + 1, w - 3, y + 1);
    p.drawLine(1, y + 1, 1, h - 3);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, y, w - 1, h - 1);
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
    if (border_) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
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

PictureWidget::PictureWidget(QWidget* parent, QImage image)
    : QWidget(parent), image_(std::move(image)), client_(new QWidget(this)) {
    setAutoFillBackground(true);
    client_->setObjectName(QStringLiteral("clientArea"));
    // The photograph drawn at twice the size, for screens of 1.5 times the density
    // and more; taken only when it is the double of the image given.
    QImage doubled(QStringLiteral(":/images/background@2x.png"));
    if (!image_.isNull() && doubled.size() == image_.size() * 2) {
        doubled.setDevicePixelRatio(2);
        doubled_ = std::move(doubled);
    }
}

void PictureWidget::resizeEvent(QResizeEvent*) {
    client_->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inside);
    const qreal ratio = devicePixelRatioF();
    const QImage& image = ratio >= 1.5 && !doubled_.isNull() ? doubled_ : image_;
    // Scaled to a ratio other than its own, the photograph is filtered rather than
    // shown with doubled or dropped pixels.
    p.setRenderHint(QPainter::SmoothPixmapTransform, image.devicePixelRatio() != ratio);
    p.drawImage(inside.topLeft(), image);
    p.setClipping(false);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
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

NavigatorWidget::NavigatorWidget(QWidget* parent, const QString& name) : QWidget(parent) {
    setAutoFillBackground(true);
    static const char* const names[] = {"First", "Previous", "Next", "Last"};
    for (int m = First; m <= Last; ++m) {
        auto* b = new QPushButton(this);
        b->setObjectName(name + QLatin1String(names[m]));
        b->setFocusPolicy(Qt::NoFocus);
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
    p.setPen(Qt::black);
    p.drawRect(area.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    p.setClipRect(area.adjusted(1, 1, -1, -1));
    p.drawText(area.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

QSize ListLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QFontMetrics fm(option.font);
    const int width = textWidth(option);
    const auto lines = wrapText(index.data().toString(), fm, width).size();
    return {width + 2 * kMargin,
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
    int y = option.rect.top();
    for (const QString& line : wrapText(index.data().toString(), fm, textWidth(option))) {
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

void ListWidget::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    if (selectionMode() == SingleSelection && selectedItems().isEmpty()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

}  // namespace normodoc
