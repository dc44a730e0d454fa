#include "look/look.h"

#include "look/pixel_line.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>

namespace normodoc {

namespace {

// The classic style as the program draws it.
class DesignStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const QTransform& t = painter->deviceTransform();
        const qreal ratio = painter->device()->devicePixelRatioF();
        const bool whole = t.type() <= QTransform::TxScale && t.m11() == ratio &&
                           t.m22() == ratio && ratio == std::floor(ratio) &&
                           t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
        if (element == PE_IndicatorRadioButton && whole) {
            drawCachedIndicator(element, option, painter, widget);
        } else if (element == PE_FrameFocusRect && devicePixelsPerLine(ratio) > 1) {
            drawWideFocusFrame(option, painter, widget);
        } else {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

  private:
    // The round indicator of option buttons, drawn once per state and size and then
    // copied: drawn anew, its circles cost the twelve buttons of the first frame about
    // half a millisecond. Only where copying gives the same pixels: a whole-pixel place
    // on a screen of whole-number density.
    void drawCachedIndicator(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
        const qreal ratio = painter->device()->devicePixelRatioF();
        constexpr auto kStates = State_On | State_Off | State_NoChange | State_Sunken |
                                 State_Enabled | State_HasFocus | State_MouseOver;
        // By colour, not by palette: every control has a palette of its own.
        QString key = QStringLiteral("normodoc-radio-%1-%2x%3-%4")
                          .arg(int(option->state & kStates))
                          .arg(option->rect.width())
                          .arg(option->rect.height())
                          .arg(ratio);
        for (QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
              QPalette::Button, QPalette::ButtonText, QPalette::Light, QPalette::Midlight,
              QPalette::Mid, QPalette::Dark, QPalette::Shadow}) {
            key += QLatin1Char('-') + QString::number(option->palette.color(role).rgba(), 16);
        }
        QPixmap pixmap;
        if (!QPixmapCache::find(key, &pixmap)) {
            pixmap = QPixmap(option->rect.size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
            // On the button's own ground, so that the circles' smoothed edges blend
            // exactly as they do when drawn on the button.
            pixmap.fill(option->palette.color(QPalette::Window));
            QPainter p(&pixmap);
            QStyleOption copy(*option);
            copy.rect = QRect(QPoint(), option->rect.size());
            QProxyStyle::drawPrimitive(element, &copy, &p, widget);
            p.end();
            QPixmapCache::insert(key, pixmap);
        }
        painter->drawPixmap(option->rect.topLeft(), pixmap);
    }

    // The dotted focus frame where a line of the design is n > 1 device pixels: the
    // classic frame (dots in the inverse of the ground, every other pixel, on the
    // inside of the rectangle) with each pixel made n x n device pixels, so that the
    // line is as wide as the borders and its dots and gaps are n long. At n = 1 the
    // classic style draws it itself.
    void drawWideFocusFrame(const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        if (focus == nullptr) return;
        // As the classic style: only once the keyboard has moved the focus, unless
        // shortcuts are always underlined.
        if (!(focus->state & State_KeyboardFocusChange) &&
            !proxy()->styleHint(SH_UnderlineShortcut, option, widget))
            return;
        const QColor ground = focus->backgroundColor.isValid() ? focus->backgroundColor
                                                               : painter->background().color();
        const QColor dot(ground.red() ^ 0xff, ground.green() ^ 0xff, ground.blue() ^ 0xff);
        const qreal ratio = painter->device()->devicePixelRatioF();
        const int n = devicePixelsPerLine(ratio);
        // The rectangle's device pixels, and the squares drawn in them through the
        // device transform's inverse (which holds the widget's place in a grab, besides
        // the scale).
        const QRectF mapped = painter->deviceTransform().mapRect(QRectF(option->rect));
        const int l = qRound(mapped.left()), top = qRound(mapped.top());
        const int r = qRound(mapped.right()), b = qRound(mapped.bottom());
        if (r - l < 2 * n || b - top < 2 * n) return;
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QTransform back = painter->deviceTransform().inverted();
        const auto square = [&](int x0, int y0, int x1, int y1) {
            painter->fillRect(back.mapRect(QRectF(x0, y0, x1 - x0, y1 - y0)), dot);
        };
        // Squares on a checkerboard of n-pixel cells from the top left corner; the
        // bottom and right lines keep to whole cells from their own edges.
        const int lastRow = (b - top - n) / n, lastColumn = (r - l - n) / n;
        for (int k = 0; l + k * n < r; ++k) {
            const int x0 = l + k * n, x1 = std::min(x0 + n, r);
            if (k % 2 == 0) square(x0, top, x1, top + n);
            if ((k + lastRow) % 2 == 0) square(x0, b - n, x1, b);
        }
        for (int k = 1; top + k * n < b - n; ++k) {
            const int y0 = top + k * n, y1 = std::min(y0 + n, b - n);
            if (k % 2 == 0) square(l, y0, l + n, y1);
            if ((k + lastColumn) % 2 == 0) square(r - n, y0, r, y1);
        }
        painter->restore();
    }
};

}  // namespace

QStyle* createDesignStyle() {
    QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"));
    return windows != nullptr ? new DesignStyle(windows) : nullptr;
}

namespace {
std::optional<QPalette>& desktopPaletteSaved() {
    static std::optional<QPalette> saved;
    return saved;
}
}  // namespace

QPalette desktopPalette() {
    const std::optional<QPalette>& saved = desktopPaletteSaved();
    return saved ? *saved : QGuiApplication::palette();
}

void applyApplicationLook(QApplication& app) {
    desktopPaletteSaved() = QGuiApplication::palette();
    if (QStyle* style = createDesignStyle()) app.setStyle(style);
    QPalette p;
    const QColor grey(192, 192, 192);
    p.setColor(QPalette::Window, grey);
    p.setColor(QPalette::Button, grey);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(223, 223, 223));
    p.setColor(QPalette::Mid, QColor(160, 160, 160));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    app.setPalette(p);
    app.setFont(designFont(false));
}

QFont designFont(bool bold) {
    // The first installed of the designed face and its two metric twins. One family,
    // not a list: a list makes the toolkit ask fontconfig for a whole fallback chain
    // when the font is first drawn, about 1 ms before the first frame; with one family
    // it asks only when a character is missing from it.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"MS Sans Serif", "Liberation Sans", "Arial"}) {
            if (installed.contains(QLatin1String(name))) return QString::fromLatin1(name);
        }
        return QStringLiteral("Liberation Sans");
    }();
    QFont font;
    font.setFamily(family);
    if (family == QLatin1String("MS Sans Serif")) {
        font.setPointSizeF(8.25);
    } else {
        font.setPixelSize(11);
    }
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

double fittingScaleFactor(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || size.isEmpty()) return 0;
    const qreal ratio = screen->devicePixelRatio();
    const QSize available = screen->availableGeometry().size() * ratio;  // device pixels
    if (size.width() * ratio <= available.width() && size.height() * ratio <= available.height())
        return 0;
    const qreal fits = std::min(qreal(available.width()) / size.width(),
                                qreal(available.height()) / size.height());
    const qreal scale = std::max<qreal>(1, std::floor(fits * 4) / 4);
    if (scale >= ratio) return 0;
    // QT_SCALE_FACTOR multiplies the screen's own factor.
    const double asked = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    return (asked > 0 ? asked : 1.0) * scale / ratio;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image = readPng(QStringLiteral(":/icons/normodoc-%1.png").arg(size));
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace normodoc
