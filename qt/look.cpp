#include "qt/look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>

namespace normodoc {

void applyApplicationLook(QApplication& app) {
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) app.setStyle(style);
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

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Named as PNG: a reader left to guess would load every image format plugin
        // to ask it first.
        QImageReader reader(QStringLiteral(":/icons/normodoc-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace normodoc
