// The record navigator.

#include <QPainter>
#include <QPolygon>
#include <QShortcut>

#include "look/plain_text.h"
#include "view/pixel_grid.h"
#include "view/widgets.h"

namespace normodoc {

namespace {

// A navigator button face: one or two triangles, with a bar at the outer end for
// first and last.
QIcon navigatorIcon(NavigatorWidget::Move move) {
    // The same size as the icon size set in the constructor, so the face is drawn unscaled.
    QPixmap pixmap(11, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const bool back = move == NavigatorWidget::First || move == NavigatorWidget::Previous;
    const bool end = move == NavigatorWidget::First || move == NavigatorWidget::Last;
    // Takes the left edge x and covers columns x to x + 4 over the full height, with the tip at
    // row 4.
    auto triangle = [&](int x) {
        QPolygon t;
        if (back)
            t << QPoint(x + 4, 0) << QPoint(x, 4) << QPoint(x + 4, 8);
        else
            t << QPoint(x, 0) << QPoint(x + 4, 4) << QPoint(x, 8);
        p.drawPolygon(t);
    };
    if (end) {
        // First has its bar in columns 1 and 2 and its triangle in 4 to 8; Last has its triangle
        // in 3 to 7 and its bar in 8 and 9. A lone triangle in columns 3 to 7 is centred in the
        // 11.
        p.fillRect(back ? 1 : 8, 0, 2, 9, Qt::black);
        triangle(back ? 4 : 3);
    } else {
        triangle(3);
    }
    return QIcon(pixmap);
}

}  // namespace

// Last leaves the switch for the final return, so every path yields a key sequence.
QKeySequence NavigatorWidget::shortcut(Move move) {
    switch (move) {
        case First:
            return QKeySequence(Qt::CTRL | Qt::Key_Home);
        case Previous:
            return QKeySequence(Qt::CTRL | Qt::Key_PageUp);
        case Next:
            return QKeySequence(Qt::CTRL | Qt::Key_PageDown);
        case Last:
            break;
    }
    return QKeySequence(Qt::CTRL | Qt::Key_End);
}

NavigatorWidget::NavigatorWidget(QWidget* parent, const QString& name) : QWidget(parent) {
    setAutoFillBackground(true);
    static const char* const names[] = {"First", "Previous", "Next", "Last"};
    static const char* const titles[] = {"Первая запись", "Предыдущая запись", "Следующая запись",
                                         "Последняя запись"};
    // The value of m indexes names, titles and buttons_ alike, so the Move values must run from 0
    // to 3 in the order of the tables.
    for (int m = First; m <= Last; ++m) {
        auto* b = new QPushButton(this);
        b->setObjectName(name + QLatin1String(names[m]));
        const QString title = QString::fromUtf8(titles[m]);
        b->setAccessibleName(title);
        // The key names come from Qt's translations.
        b->setToolTip(plainToolTip(
            title + QStringLiteral(" (") +
            shortcut(static_cast<Move>(m)).toString(QKeySequence::NativeText) + QLatin1Char(')')));
        // A click leaves the keyboard focus in the control being used, and Tab passes the buttons
        // by; the keyboard reaches them through the shortcuts below.
        b->setFocusPolicy(Qt::NoFocus);
        // A shortcut of a hidden widget is not active.
        auto* key = new QShortcut(shortcut(static_cast<Move>(m)), this);
        // The keys work wherever the focus is within the window.
        key->setContext(Qt::WindowShortcut);
        // click() takes the same path as the mouse and does nothing while the button is disabled.
        connect(key, &QShortcut::activated, b, [b] { b->click(); });
        b->setIcon(navigatorIcon(static_cast<Move>(m)));
        b->setIconSize(QSize(11, 9));
        buttons_[m] = b;
    }
}

void NavigatorWidget::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

// Two buttons sit at each end and the caption gets the middle. At 200 by 20 they start at 0, 20,
// 160 and 180, leaving 40 to 159 for the caption.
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
    // Repeats the button widths of resizeEvent, so the two must change together.
    const QRect area(2 * bw, 0, width() - 4 * bw, height());
    PixelGrid(p, *this).outline(area, Qt::black);
    p.setPen(palette().color(QPalette::WindowText));
    // Clipping one pixel inside keeps a long caption from running over the outline or the buttons.
    p.setClipRect(area.adjusted(1, 1, -1, -1));
    p.drawText(area.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

}  // namespace normodoc
