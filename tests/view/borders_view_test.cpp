// Borders at the screen's scale (QT_SCALE_FACTOR; CTest also runs this at 1.5 and
// 2): every edge of a frame, of a bordered label, of a list and of the picture box
// is the same whole number of device pixels wide along its whole length, unbroken.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <cmath>

#include "support/view_harness.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

using testing::ViewHarness;

const QColor kShadow(128, 128, 128), kLight(255, 255, 255), kBlack(0, 0, 0);

struct Edge {
    const char* side;
    int along0, along1;  // device pixels along the edge (x for top and bottom)
    int across0;         // the first device pixel of the edge's lines across it
    bool horizontal;
};

// The colours across an edge's lines at each position along it.
QSet<QString> profiles(const QImage& image, const Edge& e, int lines) {
    QSet<QString> seen;
    for (int a = e.along0; a < e.along1; ++a) {
        QString profile;
        for (int c = e.across0; c < e.across0 + lines; ++c) {
            profile += image.pixelColor(e.horizontal ? QPoint(a, c) : QPoint(c, a)).name() + ' ';
        }
        seen.insert(profile);
    }
    return seen;
}

QString repeated(const QColor& colour, int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += colour.name() + ' ';
    return s;
}

const QStringList kBoxedLabels = {"NameLab", "NumLab", "DateLab", "ShefLab", "TextLab"};

void checkBorders(ViewHarness& v, const char* state) {
    SCOPED_TRACE(state);
    // What the window shows, as painted into its backing store (a widget's own
    // grab() paints along another path, which rounds differently).
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
    v.view.repaint();
    QApplication::processEvents();
    const QPixmap grabbed = v.view.screen()->grabWindow(v.view.winId());
    const QImage image = grabbed.toImage();
    const double s = v.view.devicePixelRatioF();
    // A line of one pixel at the design scale.
    const int t = std::max(1, static_cast<int>(std::floor(s + 1e-6)));
    const QRect inside(0, 0, image.width(), image.height());
    for (QWidget* w : v.view.findChildren<QWidget*>()) {
        auto* frame = dynamic_cast<FrameWidget*>(w);
        const bool boxed =
            dynamic_cast<PictureWidget*>(w) != nullptr || dynamic_cast<ListWidget*>(w) != nullptr ||
            (dynamic_cast<LabelWidget*>(w) && kBoxedLabels.contains(w->objectName()));
        if (!w->isVisible() || !(frame || boxed)) continue;
        SCOPED_TRACE(w->objectName().toStdString());
        // The widget's own device pixels, as the toolkit rounds them when it clips
        // the widget: its edges within the window, scaled and rounded.
        const QPoint at = w->mapTo(&v.view, QPoint(0, 0));
        const int l = qRound(at.x() * s), r = qRound((at.x() + w->width()) * s);
        const int top = qRound(at.y() * s), b = qRound((at.y() + w->height()) * s);
        int lineTop = top;
        int captionEnd = 0;  // a caption interrupts the top edge up to here
        if (frame && !frame->caption().isEmpty()) {
            const QFontMetrics fm(frame->font());
            lineTop = qRound((at.y() + fm.height() / 2) * s);
            captionEnd = qRound((at.x() + 8 + fm.horizontalAdvance(frame->caption()) + 2) * s);
        }
        const int lines = frame ? 2 * t : t;
        // Etched frames: shadow then light, from the top and left inwards and from
        // the inside out at the bottom and right. Boxes: black.
        const QString expected =
            frame ? repeated(kShadow, t) + repeated(kLight, t) : repeated(kBlack, t);
        const Edge edges[] = {
            {"top", std::max(l + 2 * t, captionEnd), r - 2 * t, lineTop, true},
            {"bottom", l + 2 * t, r - 2 * t, b - lines, true},
            {"left", lineTop + 2 * t, b - 2 * t, l, false},
            {"right", lineTop + 2 * t, b - 2 * t, r - lines, false},
        };
        for (const Edge& e : edges) {
            SCOPED_TRACE(e.side);
            // The testing panel lies over the picture box but for its sides.
            const bool covered = w->objectName() == "Picture1" && v.widget("CheckDoc")->isVisible();
            if (covered && e.horizontal) continue;
            const QRect span = e.horizontal
                                   ? QRect(e.along0, e.across0, e.along1 - e.along0, lines)
                                   : QRect(e.across0, e.along0, lines, e.along1 - e.along0);
            if (!inside.contains(span)) continue;  // beyond the window's edge
            const QSet<QString> seen = profiles(image, e, lines);
            EXPECT_EQ(seen, QSet<QString>{expected});
        }
    }
}

TEST(ScaledBorders, AreWholeEvenAndUnbroken) {
    ViewHarness v;
    v.showActive();
    checkBorders(v, "start");
    v.click("Option12");
    checkBorders(v, "testing");
    v.click("Option10");
    checkBorders(v, "browse");
    v.click("Option14");
    testing::typeText(v.widget("InputText"), "МИРОШКО");
    QTest::keyClick(v.widget("InputText"), Qt::Key_Return);
    checkBorders(v, "listing");
}

}  // namespace
}  // namespace normodoc
