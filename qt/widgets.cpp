/*
 * Draws the frames, labels, picture box and navigator by hand and loads bitmaps. A setter stores
 * its value and calls update(); the next paintEvent() then draws from the stored values and the
 * current size and font, so no layout is cached. LabelWidget wraps through wrapText(), for
 * painting and for lines() alike, while child widgets are placed again in resizeEvent().
 */
#include "qt/widgets.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cstring>

namespace normodoc {

// Builds each line word by word. If five characters of a fixed-width font fit, "aa bb cc" gives
// "aa bb " and "cc": the blanks after bb are added after the measuring, so they force no break. An
// empty paragraph yields an empty line, so the result has at least one line even for empty text.
QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // Tokens: leading blanks, then (word, following blanks) pairs.
        int i = 0;
        const int n = paragraph.size();
        while (i < n && paragraph[i] == QLatin1Char(' ')) ++i;
        QString line = paragraph.left(i);
        bool lineHasWord = false;
        while (i < n) {
            int wordEnd = i;
            while (wordEnd < n && paragraph[wordEnd] != QLatin1Char(' ')) ++wordEnd;
            int blanksEnd = wordEnd;
            while (blanksEnd < n && paragraph[blanksEnd] == QLatin1Char(' ')) ++blanksEnd;
            const QString word = paragraph.mid(i, wordEnd - i);
            // Trailing blanks of a line do not count against the width.
            QString candidate = line + word;
            // Without lineHasWord, a first word wider than the width would push an empty or blank
            // line ahead of itself.
            if (lineHasWord && metrics.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
            lineHasWord = true;
            line += paragraph.mid(wordEnd, blanksEnd - wordEnd);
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
    // The top edge runs through the middle of the caption: a font height of 16 puts it at 8.
    const int y = fm.height() / 2;
    const int w = width(), h = height();
    p.setPen(kShadow);
    // With a one-pixel pen drawRect() covers one pixel more than the given size, so this ends at w
    // - 2 and h - 2 and leaves the last column and row for the light lines.
    p.drawRect(0, y, w - 2, h - y - 2);
    p.setPen(kLight);
    p.drawLine(1, y + 1, w - 3, y + 1);
    p.drawLine(1, y + 1, 1, h - 3);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, y, w - 1, h - 1);
    if (!caption_.isEmpty()) {
        const int x = 8;
        const int textWidth = fm.horizontalAdvance(caption_);
        // Drawn after the border to erase it behind the caption, with one pixel to spare on either
        // side.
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
    text_ = text;
    update();
}

QRect LabelWidget::textRect() const {
    return border_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

QStringList LabelWidget::lines() const {
    return wrapText(text_, QFontMetrics(font()), textRect().width());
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
    for (const QString& line : lines()) {
        // Capped so that an overlong line starts at the left edge and is cut on the right,
        // whatever the alignment. In an area of 100, a line of 60 moves by 20 when centred and by
        // 40 when right-aligned.
        const int lineWidth = std::min(fm.horizontalAdvance(line), area.width());
        int x = area.left();
        if (alignment_ & Qt::AlignHCenter) x += (area.width() - lineWidth) / 2;
        if (alignment_ & Qt::AlignRight) x += area.width() - lineWidth;
        p.drawText(x, y + fm.ascent(), line);
        y += fm.height();
        if (y >= area.bottom()) break;
    }
}

QImage readBitmap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    const auto size = static_cast<quint64>(data.size());
    // The casts to uchar prevent sign extension of bytes from 128 up. Neither helper checks
    // bounds, so the size test has to come first in the condition below.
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
    // The limits keep -height and the later sums from overflowing, and the palette must end before
    // the pixels: with a 40-byte header and 256 colours they start at 14 + 40 + 1024 = 1078 or
    // later.
    if (width <= 0 || width > 32767 || height == 0 || height < -32767 || height > 32767 ||
        colours > 256 || paletteAt + 4 * colours > pixelsAt) {
        return QImage(path);
    }
    const int rows = height < 0 ? -height : height;
    // Rows are padded to a multiple of four bytes: width 5 gives 8, width 8 stays 8.
    const quint64 stride = (quint64(width) + 3) & ~quint64(3);
    // This bounds the palette too, as it ends no later than pixelsAt, so the reads below need no
    // checks of their own.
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
    return image;
}

PictureWidget::PictureWidget(QWidget* parent, QImage image)
    : QWidget(parent), image_(std::move(image)), client_(new QWidget(this)) {
    setAutoFillBackground(true);
    client_->setObjectName(QStringLiteral("clientArea"));
}

void PictureWidget::resizeEvent(QResizeEvent*) {
    client_->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inside);
    p.drawImage(inside.topLeft(), image_);
    // The border lies outside the clip of the picture, so clipping has to end first.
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
    // First has its bar in columns 1 and 2 and the triangle from 4 to 8; Last has the triangle
    // from 3 to 7 and the bar in 8 and 9.
    if (end) {
        p.fillRect(back ? 1 : 8, 0, 2, 9, Qt::black);
        triangle(back ? 4 : 3);
    } else {
        triangle(3);
    }
    return QIcon(pixmap);
}

}  // namespace

NavigatorWidget::NavigatorWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    // In the order of Move, whose values index both this table and buttons_.
    static const char* const names[] = {"First", "Previous", "Next", "Last"};
    for (int m = First; m <= Last; ++m) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Data1") + QLatin1String(names[m]));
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
    // At 200 by 20 the buttons start at 0, 20, 160 and 180, leaving 40 to 160 for the caption;
    // paintEvent() computes the same gap, so the two must change together.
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

}  // namespace normodoc
