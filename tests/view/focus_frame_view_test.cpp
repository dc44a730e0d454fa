// The dotted focus frame at the screen's scale (QT_SCALE_FACTOR; CTest also runs this
// at 1.5 and 2): its line is as many device pixels wide as a border's, and so are its
// dots and the gaps between them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <map>
#include <vector>

#include "support/view_harness.h"

namespace normodoc {
namespace {

using testing::ViewHarness;

// Device pixels of a line one pixel wide in the design, at each scale the suite runs
// at: the whole part of the scale (README, "Screen size and scale").
const std::map<double, int> kLineAtScale = {{1.0, 1}, {1.25, 1}, {1.5, 1}, {2.0, 2}};

// The frame's dots are drawn in the inverse of the ground they lie on.
QColor inverse(const QColor& ground) {
    return {255 - ground.red(), 255 - ground.green(), 255 - ground.blue()};
}

struct Runs {
    std::vector<int> on, off;  // lengths of the runs of dots and of gaps, in order
};

// The runs of `dot` along a row (or column) of the image from `from`, `count` pixels.
Runs runsAlong(const QImage& image, QPoint from, QPoint step, int count, const QColor& dot) {
    Runs runs;
    bool inDot = false;
    int length = 0;
    for (int i = 0; i < count; ++i) {
        const bool isDot = image.pixelColor(from + i * step) == dot;
        if (i > 0 && isDot != inDot) {
            (inDot ? runs.on : runs.off).push_back(length);
            length = 0;
        }
        inDot = isDot;
        ++length;
    }
    return runs;  // the last run may be cut by the frame's end: left out
}

// The focus frame in `area` (device pixels of the window): its top and left lines'
// width, and the dots and gaps along them, all `n` device pixels; the first and last
// run of a line may be cut short by the corner and are not judged.
void expectFrame(const QImage& image, const QRect& area, const QColor& dot, int n) {
    QRect box;  // the dots' bounding box
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == dot) box |= QRect(x, y, 1, 1);
    ASSERT_FALSE(box.isEmpty()) << "no focus frame";
    ASSERT_GT(box.width(), 8 * n);
    ASSERT_GT(box.height(), 4 * n);
    struct Line {
        const char* name;
        QPoint start, along, across;
        int length;
    };
    const Line lines[] = {
        {"top", box.topLeft(), {1, 0}, {0, 1}, box.width()},
        {"left", box.topLeft(), {0, 1}, {1, 0}, box.height()},
        {"bottom", box.bottomLeft(), {1, 0}, {0, -1}, box.width()},
        {"right", box.topRight(), {0, 1}, {-1, 0}, box.height()},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        // Along the outer edge of the line: dots and gaps.
        const Runs along = runsAlong(image, line.start, line.along, line.length, dot);
        ASSERT_GE(along.on.size(), 3u);
        const std::vector<int> dots(along.on.begin() + 1, along.on.end());
        const std::vector<int> gaps(along.off.begin() + 1, along.off.end());
        EXPECT_EQ(dots, std::vector<int>(dots.size(), n));
        EXPECT_EQ(gaps, std::vector<int>(gaps.size(), n));
        // Across the line, through the middle of its second dot: its width.
        QPoint dotStart = line.start;
        while (image.pixelColor(dotStart) == dot) dotStart += line.along;
        while (image.pixelColor(dotStart) != dot) dotStart += line.along;
        const Runs across = runsAlong(image, dotStart + line.along * (n / 2), line.across,
                                      std::min(box.width(), box.height()) / 2, dot);
        ASSERT_FALSE(across.on.empty());
        EXPECT_EQ(across.on.front(), n);
    }
}

// The window drawn at its device pixel ratio (the offscreen screen's own grab is
// only as large as the window's logical size).
QImage windowShot(ViewHarness& v) {
    QApplication::processEvents();
    return v.view.grab().toImage();
}

// The device pixels of the part `inside` of `w` in the window's picture.

QRect devicePixels(ViewHarness& v, QWidget* w, QRect inside) {
    const double s = v.view.devicePixelRatioF();
    const QPoint at = w->mapTo(&v.view, inside.topLeft());
    return QRect(QPoint(qRound(at.x() * s), qRound(at.y() * s)),
                 QPoint(qRound((at.x() + inside.width()) * s) - 1,
                        qRound((at.y() + inside.height()) * s) - 1));
}

TEST(FocusFrame, IsAsWideAsABorderAtTheScale) {
    ViewHarness v;
    v.showActive();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
    const double s = v.view.devicePixelRatioF();
    ASSERT_TRUE(kLineAtScale.count(s)) << "a scale the table has no line width for: " << s;
    const int n = kLineAtScale.at(s);

    {
        SCOPED_TRACE("an answer line, chosen with the keyboard");
        v.click("Option12");
        auto* combo = v.widget("Razdel");
        for (int i = 0; i < 6; ++i) QTest::keyClick(combo, Qt::Key_Down);  // a topic: a run
        auto* list = v.widget<QListWidget>("VarOtvet");
        ASSERT_GT(list->count(), 0);
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_TRUE(list->hasFocus());
        ASSERT_GE(list->currentRow(), 0);
        QListWidgetItem* item = list->currentItem();
        const QColor ground =
            list->palette().color(item->isSelected() ? QPalette::Highlight : QPalette::Base);
        const QImage shot = windowShot(v);
        expectFrame(shot, devicePixels(v, list->viewport(), list->visualItemRect(item)),
                    inverse(ground), n);
    }
    {
        SCOPED_TRACE("a button, reached with the keyboard");
        v.click("Option10");
        QWidget* button = v.widget("Command1");
        ASSERT_TRUE(button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        const QImage shot = windowShot(v);
        expectFrame(shot, devicePixels(v, button, button->rect()),
                    inverse(button->palette().color(QPalette::Button)), n);
    }
}

}  // namespace
}  // namespace normodoc
