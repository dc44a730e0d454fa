// Borders in whole device pixels, shared by the widgets that draw their own.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QWidget>

#include "look/pixel_line.h"

namespace normodoc {

constexpr QColor kShadow(128, 128, 128);
constexpr QColor kLight(255, 255, 255);

// Borders drawn in whole device pixels, so that they stay crisp and even at any
// scale: a line one pixel wide at the design scale is devicePixelsPerLine(scale)
// device pixels wide, and an edge at a logical coordinate lies on the device pixel edge
// the toolkit rounds it to when it clips the widget (the coordinate within the
// window, scaled and rounded), so that a border at the widget's edge is neither
// clipped nor covered by a child.
class PixelGrid {
  public:
    PixelGrid(QPainter& p, const QWidget& widget)
        : p_(p),
          scale_(widget.devicePixelRatioF()),
          origin_(widget.mapTo(widget.window(), QPoint(0, 0))),
          thickness_(devicePixelsPerLine(scale_)) {}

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
    int thickness_;
};

}  // namespace normodoc
