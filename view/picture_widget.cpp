// The picture box and its bitmap reader.

#include <QFile>
#include <QPainter>
#include <array>
#include <cstring>

#include "look/look.h"
#include "view/pixel_grid.h"
#include "view/widgets.h"

namespace normodoc {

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
    // The sizes and lines taken once: each call is one into the toolkit, which the
    // compiler cannot hoist past the stores, and a pixel costs a few instructions.
    const int width = image.width(), height = image.height();
    const uchar* in = image.constBits();
    const qsizetype inStride = image.bytesPerLine();
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const uchar* from = in + inStride * y;
        auto* line = reinterpret_cast<QRgb*>(outBits + outStride * y);
        for (int x = 0; x < width; ++x) line[x] = table[from[x]];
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

}  // namespace normodoc
