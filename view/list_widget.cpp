// The list and its lines.

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "view/pixel_grid.h"
#include "view/widgets.h"

namespace normodoc {

// Sizes and draws list lines, wrapped or as one row each, and adapts the list's keys, focus and
// border. Height and drawing both take their rows from the same split, so they agree while font
// and width do. The Lines mode decides where Space goes and can be asked for even during
// construction. Focus may leave a list without a current line, a state the cursor movement
// handles.
QStringList ListLineDelegate::rows(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QString text = index.data().toString();
    if (!wrap_) return {text};
    return wrapText(text, QFontMetrics(option.font), textWidth(option));
}

// The height is rows times line spacing, the same step paint advances by: three rows at a spacing
// of 16 give 48, and an empty text still takes 16.
QSize ListLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QFontMetrics fm(option.font);
    const auto lines = rows(option, index).size();
    return {textWidth(option) + 2 * kMargin,
            static_cast<int>(std::max<qsizetype>(lines, 1)) * fm.lineSpacing()};
}

void ListLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    if (selected) painter->fillRect(option.rect, pal.brush(QPalette::Highlight));
    painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QFontMetrics fm(option.font);
    // Intersecting keeps the clip already set on the painter; an unwrapped text wider than the
    // line is cut here.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    int y = option.rect.top();
    for (const QString& line : rows(option, index)) {
        painter->drawText(option.rect.left() + kMargin, y + fm.ascent(), line);
        y += fm.lineSpacing();
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the part both option types share, such as rectangle, state and palette.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = pal.color(selected ? QPalette::Highlight : QPalette::Base);
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter,
                                              option.widget);
    }
    painter->restore();
}

// The viewport's width excludes a vertical scroll bar. The result is at least 1, however narrow
// the list.
int ListLineDelegate::textWidth(const QStyleOptionViewItem& option) {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return std::max(width - 2 * kMargin, 1);
}

namespace {

// The ListWidget whose QListWidget part is being constructed on this thread.
struct ListBeingMade {
    bool active = false;
    const QWidget* parent = nullptr;
    ListWidget::Lines lines = ListWidget::Lines::Selected;
};
thread_local ListBeingMade listBeingMade;

}  // namespace

// Evaluated as the base constructor's argument, so the record is in place before QListWidget
// starts to build.
QWidget* ListWidget::beingMade(QWidget* parent, Lines lines) {
    listBeingMade = {true, parent, lines};
    return parent;
}

ListWidget::ListWidget(QWidget* parent, Lines lines)
    : QListWidget(beingMade(parent, lines)), lines_(lines) {
    listBeingMade = {};
}

// While the base part is being constructed the object is not yet a ListWidget and the cast fails;
// the record, matched by parent, answers instead. Any other list counts as Selected.
ListWidget::Lines ListWidget::linesOf(const QListWidget* list) {
    if (const auto* own = dynamic_cast<const ListWidget*>(list)) return own->lines_;
    if (listBeingMade.active && list->parentWidget() == listBeingMade.parent) {
        return listBeingMade.lines;
    }
    return Lines::Selected;
}

// Empty on purpose: typed letters do not move the current line.
void ListWidget::keyboardSearch(const QString&) {}

void ListWidget::keyPressEvent(QKeyEvent* event) {
    if (lines_ == Lines::Pressed && event->key() == Qt::Key_Space) {
        // Without a current line Space does nothing, yet is still consumed.
        if (onSpace && currentRow() >= 0) onSpace(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

QModelIndex ListWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Without a current line Qt would start at the first line whatever the key; End and Page Down
    // go to the last.
    if (!currentIndex().isValid() && count() > 0 && (action == MoveEnd || action == MovePageDown)) {
        return model()->index(count() - 1, 0, rootIndex());
    }
    return QListWidget::moveCursor(action, modifiers);
}

bool ListWidget::event(QEvent* event) {
    // Qt paints first, since the border below goes over its frame. A scroll area's paintEvent
    // serves the viewport, so the frame's own paint is caught here.
    const bool handled = QListWidget::event(event);
    if (event->type() == QEvent::Paint) {
        // The frame is one line at the design scale: the ring of device pixels
        // between the outer edge and the inside, cleared, then the line along the
        // outer edge.
        QPainter p(this);
        PixelGrid g(p, *this);
        const int w = width(), h = height();
        const QColor back = palette().color(QPalette::Window);
        g.fill(g.x(0), g.y(0), g.x(w), g.y(1), back);
        g.fill(g.x(0), g.y(h - 1), g.x(w), g.y(h), back);
        g.fill(g.x(0), g.y(0), g.x(1), g.y(h), back);
        g.fill(g.x(w - 1), g.y(0), g.x(w), g.y(h), back);
        g.outline(rect(), Qt::black);
    }
    return handled;
}

void ListWidget::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // Qt makes a line current when focus arrives and there is none. With nothing selected that is
    // undone, and NoUpdate leaves the selection alone. A list in another selection mode keeps its
    // current line, which Space needs.
    if (selectionMode() == SingleSelection && selectedItems().isEmpty()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

}  // namespace normodoc
