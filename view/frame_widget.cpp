// The frame: an etched border with its caption set into the top edge.

#include <QFontMetrics>
#include <QPainter>

#include "view/pixel_grid.h"
#include "view/widgets.h"

namespace normodoc {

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

}  // namespace normodoc
