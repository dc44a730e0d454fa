#include "look/look.h"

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
#include <algorithm>
#include <cmath>
#include <optional>

namespace normodoc {

namespace {

// The classic style, with the round indicator of option buttons drawn once per state
// and size and then copied: drawn anew, its circles cost the twelve buttons of the
// first frame about half a millisecond. Only where copying gives the same pixels: a
// whole-pixel place on a screen of whole-number density.
class IndicatorCacheStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const QTransform& t = painter->deviceTransform();
        const qreal ratio = painter->device()->devicePixelRatioF();
        const bool copyable = element == PE_IndicatorRadioButton &&
                              t.type() <= QTransform::TxScale && t.m11() == ratio &&
                              t.m22() == ratio && ratio == std::floor(ratio) &&
                              t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
        if (!copyable) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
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
};

}  // namespace

QStyle* createDesignStyle() {
    QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"));
    return windows != nullptr ? new IndicatorCacheStyle(windows) : nullptr;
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
