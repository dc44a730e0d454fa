#include "view/accessibility.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextLayout>
#include <QWindow>
#include <algorithm>

#include "view/conversions.h"
#include "view/main_view.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

// A label: its text is its name and is readable through the text interface.
class LabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LabelAccessible(LabelWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return label()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the text interface is the second base, at another address than `this`.
        // Qt turns the void pointer straight back into a QAccessibleTextInterface, so a bare
        // `this` would lead it to the wrong functions.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface: the whole text, nothing selected, no cursor.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = label()->text();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(label()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // No attributes, in one run over the whole text: a reader splits what it speaks
    // at the runs' ends (see the help page's).
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    // The cast needs no check, because the constructor accepts nothing but a LabelWidget.
    LabelWidget* label() const { return static_cast<LabelWidget*>(widget()); }
};

// News from a widget (the navigator: the record it has moved to; the testing panel:
// what a judgement changed on it), as an object of
// its own without a widget: the widget's last child, with the role of a
// notification, shown anew with each report. A screen reader speaks a notification
// when it is shown, wherever the keyboard focus is.
class AnnouncementAccessible : public QAccessibleInterface {
  public:
    explicit AnnouncementAccessible(QWidget* owner) : owner_(owner) {}

    // Only stores the text. Clients hear of it through the events that
    // NavigatorAccessible::announce() sends afterwards.
    void report(const QString& text) { text_ = text; }
    bool isValid() const override { return owner_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? text_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!owner_) return {};
        // The news has no place of its own on the screen, so it reports the whole area of its
        // owner.
        return QRect(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        // An empty text means that nothing is being shown, so the state agrees with the hide and
        // show events around a report.
        s.invisible = !owner_ || !owner_->isVisible() || text_.isEmpty();
        return s;
    }

  private:
    QPointer<QWidget> owner_;
    QString text_;
};

// A frame, the picture box, the navigator or a window: a fixed role and a name that
// follows the caption or title. Its news, once it has told any, is its last child.
class NamedAccessible : public QAccessibleWidget {
  public:
    NamedAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    ~NamedAccessible() override {
        if (announcement_ != 0) QAccessible::deleteAccessibleInterface(announcement_);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // An empty caption is returned as it is; the window title and the base class are not
            // tried after it. A widget that is neither frame, navigator nor window gets its name
            // from the base class.
            if (auto* frame = dynamic_cast<FrameWidget*>(widget())) return frame->caption();
            if (auto* navigator = dynamic_cast<NavigatorWidget*>(widget())) {
                return navigator->caption().trimmed();
            }
            if (widget()->isWindow()) return widget()->windowTitle();
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override {
        return QAccessibleWidget::childCount() + (hasNews() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        if (hasNews() && index == QAccessibleWidget::childCount()) return announcement();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (announcement_ != 0 && child == QAccessible::accessibleInterface(announcement_)) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    // Hides the last report and shows `text` in its place.
    void announce(const QString& text) {
        AnnouncementAccessible* news = announcement();
        // Skipped for the first report, when there is nothing to hide. Later the text is emptied
        // before the hide event goes out, so that a client asking back during the event finds the
        // object invisible. Reporting the same text twice still hides and shows it, as two
        // separate pieces of news.
        if (!news->text(QAccessible::Name).isEmpty()) {
            news->report({});
            QAccessibleEvent hidden(news, QAccessible::ObjectHide);
            QAccessible::updateAccessibility(&hidden);
        }
        // The text is set before both events, since a client may read the name while handling
        // them.
        news->report(text);
        QAccessibleEvent named(news, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleEvent shown(news, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

  protected:
    // Whether the news is a child: the navigator's always, others' once told.
    virtual bool hasNews() const { return announcement_ != 0; }

  private:
    AnnouncementAccessible* announcement() const {
        if (announcement_ == 0) {
            announcement_ =
                QAccessible::registerAccessibleInterface(new AnnouncementAccessible(widget()));
        }
        // The cast holds because this id is only ever given to an AnnouncementAccessible, just
        // above.
        return static_cast<AnnouncementAccessible*>(
            QAccessible::accessibleInterface(announcement_));
    }
    // 0 means not made yet. Mutable because child(), a const method, may be the first to need the
    // object.
    mutable QAccessible::Id announcement_ = 0;
};

// An option button. The view keeps the groups itself, so the toolkit would call the
// buttons check boxes.
class OptionAccessible : public QAccessibleWidget {
  public:
    explicit OptionAccessible(OptionWidget* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        // Press is put ahead of the actions the toolkit offers for the button; doAction handles
        // that one name itself and passes the others on.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            // Goes through click(), so that the button's signals fire as for a real click and a
            // disabled button stays untouched.
            button()->click();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

  private:
    OptionWidget* button() const { return static_cast<OptionWidget*>(widget()); }
};

// One line of the answer list, a check box checked while ticked: a screen reader
// speaks a check box's state on every change and on arrival, where it speaks a
// list item's only as "selected" on the space bar. Moving through the lines ticks
// nothing; pressing or toggling a line acts as a mouse press on it. The press goes to the list's
// handler as it is at the time of the press.
class AnswerLineAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    // Holds a row number, not an item: after lines are inserted or removed, the same object
    // describes whatever now stands in that row.
    AnswerLineAccessible(QListWidget* list, int row) : list_(list), row_(row) {}

    bool isValid() const override { return list_ && row_ < list_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return list_->item(row_)->text();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = list_->visualItemRect(list_->item(row_));
        return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // A tick is the line's highlight: read as checked, and as selected.
        s.selectable = true;
        s.checkable = true;
        s.focusable = true;
        s.selected = list_->item(row_)->isSelected();
        s.checked = s.selected;
        s.focused = list_->hasFocus() && list_->currentRow() == row_;
        const QRect r = list_->visualItemRect(list_->item(row_));
        s.invisible = !list_->isVisible() || !list_->viewport()->rect().intersects(r);
        s.offscreen = s.invisible;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString& name) override {
        if (!isValid() || (name != pressAction() && name != toggleAction())) return;
        // The cast is made at each press because the list is held as a plain QListWidget. Where it
        // fails, or where no handler is set, the press does nothing.
        auto* list = dynamic_cast<ListWidget*>(list_.data());
        if (list != nullptr && list->onAccessiblePress) list->onAccessiblePress(row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Becomes null by itself when the list is destroyed, which is what isValid() relies on.
    QPointer<QListWidget> list_;
    int row_;
};

// The answer list: its lines are AnswerLineAccessible children, one per row, made
// when first asked for and kept until the list's lines are replaced (the next
// question): a screen reader takes the same object on the same row for the same
// line and would not read the new question's line there. Made also for a list that
// is still being constructed (ListWidget::linesOf), so it reads the list as a
// QListWidget only.
class AnswerListAccessible : public QAccessibleWidget {
  public:
    explicit AnswerListAccessible(QListWidget* list) : QAccessibleWidget(list, QAccessible::List) {
        if (list->model() != nullptr) {
            replaced_ = QObject::connect(list->model(), &QAbstractItemModel::modelReset, list,
                                         [this] { forgetLines(); });
        }
    }
    ~AnswerListAccessible() override {
        QObject::disconnect(replaced_);
        forgetLines();
    }
    void forgetLines() const {
        for (QAccessible::Id id : std::as_const(lines_)) QAccessible::deleteAccessibleInterface(id);
        lines_.clear();
    }

    // Counts lines only; the base class would count child widgets such as the viewport and the
    // scroll bars.
    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= list()->count()) return nullptr;
        // A row must keep giving the same object, because indexOfChild() recognises a line by its
        // pointer. Registering hands the object to Qt and yields the id that is stored here.
        // Entries for rows that have since gone stay in the table and serve again if the list
        // grows back.
        auto it = lines_.constFind(index);
        if (it == lines_.constEnd()) {
            it = lines_.insert(index, QAccessible::registerAccessibleInterface(
                                          new AnswerLineAccessible(list(), index)));
        }
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = lines_.constBegin(); it != lines_.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) {
                // A line made for a row that no longer exists is no child any more: with row 7 in
                // the table and five lines left, the answer is -1.
                return it.key() < list()->count() ? it.key() : -1;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen coordinates, while indexAt() expects the viewport's. A point
        // on no line, such as the blank space below the last one, gives an invalid index and so no
        // child.
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // Without a current line the row is -1, which child() turns into null.
        return list()->hasFocus() ? child(list()->currentRow()) : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiSelectable = true;
        return s;
    }

  private:
    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }
    mutable QHash<int, QAccessible::Id> lines_;
    QMetaObject::Connection replaced_;
};

// The navigator: its buttons, then what it last reported.
class NavigatorAccessible : public NamedAccessible {
  public:
    explicit NavigatorAccessible(QWidget* navigator)
        : NamedAccessible(navigator, QAccessible::Grouping) {}

  protected:
    bool hasNews() const override { return true; }
};

// A page shown read-only (the help viewer's topic): a document named after its topic,
// its plain text read through the text interface from the caret, which the arrow keys
// move (the browser tells where it moves). The document stands a character of its own (U+FDD0,
// U+FDD1) at the start of every table cell and frame and at the end of every frame; they read as
// line breaks, as in the document's plain text, so that offsets stay the document's
// positions.
class PageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit PageAccessible(QTextBrowser* page) : QAccessibleWidget(page, QAccessible::Document) {}

    QString text(QAccessible::Text t) const override {
        // The page's text is its value rather than its name, so the name stays whatever the base
        // class finds for the widget.
        if (t == QAccessible::Value) return page()->document()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor cursor = page()->textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return page()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0) return;
        QTextCursor cursor = page()->textCursor();
        cursor.clearSelection();
        page()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) return;
        QTextCursor cursor = page()->textCursor();
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        page()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return page()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = page()->textCursor();
        cursor.setPosition(clamped(position));
        page()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override {
        const QString all = page()->document()->toPlainText();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return page()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override {
        QTextCursor cursor(page()->document());
        cursor.setPosition(clamped(offset));
        const QRect at = page()->cursorRect(cursor);
        cursor.setPosition(clamped(offset + 1));
        const QRect next = page()->cursorRect(cursor);
        const int width = next.top() == at.top() ? std::max(1, next.left() - at.left()) : 1;
        return QRect(page()->viewport()->mapToGlobal(at.topLeft()), QSize(width, at.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = page()->viewport()->mapFromGlobal(point);
        if (!page()->viewport()->rect().contains(at)) return -1;
        return page()->cursorForPosition(at).position();
    }
    void scrollToSubstring(int startIndex, int) override {
        QTextCursor cursor(page()->document());
        cursor.setPosition(clamped(startIndex));
        const QRect at = page()->cursorRect(cursor);
        if (!page()->viewport()->rect().contains(at)) {
            QScrollBar* bar = page()->verticalScrollBar();
            bar->setValue(bar->value() + at.top());
        }
    }
    // No attributes, in one run over the whole text. A reader splits a line it speaks
    // at the runs' ends, and the empty run at each offset it was given before cut
    // the last character off every line ("Вопрос 2" of the heading "Вопрос 21").
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    // A line is a line as laid out on screen, with the line break that ends its
    // paragraph; other units as the toolkit finds them in the plain text.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        lineAt(offset, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
        lineAt(offset, startOffset, endOffset);
        if (*startOffset == 0) {
            *endOffset = 0;
            return {};
        }
        return textAtOffset(*startOffset - 1, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
        lineAt(offset, startOffset, endOffset);
        if (*endOffset >= characterCount()) {
            *startOffset = *endOffset = characterCount();
            return {};
        }
        return textAtOffset(*endOffset, type, startOffset, endOffset);
    }

  private:
    QTextBrowser* page() const { return static_cast<QTextBrowser*>(widget()); }
    // The line as laid out that holds `offset`, with the spaces it ends with, so that
    // the lines of a paragraph follow each other without a gap.
    void lineAt(int offset, int* startOffset, int* endOffset) const {
        QTextDocument* doc = page()->document();
        const int at = clamped(offset);
        const QTextBlock block = doc->findBlock(at);
        doc->documentLayout()->blockBoundingRect(block);  // lays the block out
        const QTextLine line = block.layout()
                                   ? block.layout()->lineForTextPosition(at - block.position())
                                   : QTextLine();
        if (!line.isValid()) {
            *startOffset = block.position();
            *endOffset = block.position() + std::max(0, block.length() - 1);
        } else {
            *startOffset = block.position() + line.textStart();
            *endOffset = *startOffset + line.textLength();
        }
        const bool last = !line.isValid() || line.lineNumber() == block.layout()->lineCount() - 1;
        if (last && *endOffset < characterCount()) ++*endOffset;
    }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

// The text a label or the caption a frame shows.
QString shownText(QWidget* widget) {
    if (auto* label = dynamic_cast<LabelWidget*>(widget)) return label->text();
    if (auto* frame = dynamic_cast<FrameWidget*>(widget)) return frame->caption();
    return {};
}

// The new name, and a label's text replaced, which a screen reader speaks as such.
void tellTextChange(QWidget* widget, const QString& before, const QString& now) {
    QAccessibleEvent named(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    if (dynamic_cast<LabelWidget*>(widget) != nullptr) {
        QAccessibleTextUpdateEvent text(widget, 0, before, now);
        QAccessible::updateAccessibility(&text);
    }
}

// What a hidden label or frame came to show, told when it is shown: a reader keeps
// the text it read until told otherwise, and a text no one sees is not spoken. One
// per widget, its child, made on the first change while hidden.
class TextOnShow : public QObject {
  public:
    static TextOnShow* of(QWidget* widget) {
        for (QObject* child : widget->children()) {
            if (auto* own = dynamic_cast<TextOnShow*>(child)) return own;
        }
        return new TextOnShow(widget);
    }
    // A change while hidden; `before` is the text before it.
    void holdBack(const QString& before) {
        if (held_) return;
        held_ = true;
        told_ = before;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (held_ && watched == parent() && event->type() == QEvent::Show) {
            held_ = false;
            auto* widget = static_cast<QWidget*>(watched);
            const QString now = shownText(widget);
            if (now != told_ && QAccessible::isActive()) tellTextChange(widget, told_, now);
        }
        return false;
    }

  private:
    explicit TextOnShow(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

    bool held_ = false;
    QString told_;  // what a reader last had
};

// Returns a new interface, which Qt then keeps for the widget and deletes, or null, on which Qt
// goes on looking by itself. Qt asks once for the object's own class name and then for those of
// its base classes until it gets an answer.
QAccessibleInterface* programInterfaces(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // The program's own widgets carry no meta-object of their own: they arrive
    // under the class name of the toolkit class they derive from.
    if (className == QLatin1String("QListWidget")) {
        auto* list = static_cast<QListWidget*>(widget);
        // Lists whose lines are not of the pressed kind keep Qt's own interface.
        if (ListWidget::linesOf(list) == ListWidget::Lines::Pressed) {
            return new AnswerListAccessible(list);
        }
        return nullptr;
    }
    if (className == QLatin1String("QTextBrowser")) {
        return new PageAccessible(static_cast<QTextBrowser*>(widget));
    }
    if (className == QLatin1String("QRadioButton")) {
        auto* option = dynamic_cast<OptionWidget*>(widget);
        return option != nullptr ? new OptionAccessible(option) : nullptr;
    }
    if (className != QLatin1String("QWidget")) return nullptr;
    if (auto* label = dynamic_cast<LabelWidget*>(widget)) return new LabelAccessible(label);
    if (dynamic_cast<NavigatorWidget*>(widget) != nullptr) return new NavigatorAccessible(widget);
    if (dynamic_cast<FrameWidget*>(widget) != nullptr) {
        return new NamedAccessible(widget, QAccessible::Grouping);
    }
    if (dynamic_cast<PictureWidget*>(widget) != nullptr) {
        return new NamedAccessible(widget, QAccessible::Graphic);
    }
    // Widgets of other classes also arrive as "QWidget" when no answer was found under their own
    // name. Comparing the meta-object keeps windows of such classes, a QDialog for instance, out
    // of this branch.
    if (widget->isWindow() && widget->metaObject() == &QWidget::staticMetaObject) {
        return new NamedAccessible(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

ControlNames::ControlNames(MainForm& form)
    : photograph_(form.Picture1),
      question_(form.Vopros),
      // The answer list after its heading, the listing after the label that carries
      // the listing's heading, the attribute box after the option that brings it up.
      // The question's heading is spaced out letter by letter, which a reader spells:
      // the question box has a name of its own.
      labelledBy_{{&form.VarOtvet, &form.Label2},
                  {&form.ListDoc, &form.TitleNameLab},
                  {&form.InputText, &form.Option14}},
      // The answer list is described by the question, which a screen reader then reads
      // when the list takes the focus.
      describedBy_{{&form.VarOtvet, &form.Vopros}} {}

void ControlNames::nameAll(const MainView& view) const {
    // What the photograph shows, for a screen reader: it has the focus at start-up.
    if (QWidget* widget = view.widgetFor(photograph_)) {
        widget->setAccessibleName(
            QStringLiteral("Фотография: железнодорожный путь со стрелочным переводом и светофор"));
    }
    if (QWidget* widget = view.widgetFor(question_)) {
        widget->setAccessibleName(QStringLiteral("Вопрос"));
    }
    for (const auto& [named, by] : labelledBy_) {
        if (QWidget* widget = view.widgetFor(*named))
            widget->setAccessibleName(toQString(by->text()).trimmed());
    }
    for (const auto& [described, by] : describedBy_) {
        if (QWidget* widget = view.widgetFor(*described))
            widget->setAccessibleDescription(toQString(by->text()).trimmed());
    }
}

void ControlNames::follow(const MainView& view, const Control& control, const QString& text) const {
    for (const auto& [named, by] : labelledBy_) {
        QWidget* labelled = by == &control ? view.widgetFor(*named) : nullptr;
        if (labelled != nullptr) labelled->setAccessibleName(text.trimmed());
    }
    for (const auto& [described, by] : describedBy_) {
        QWidget* other = by == &control ? view.widgetFor(*described) : nullptr;
        if (other != nullptr) other->setAccessibleDescription(text.trimmed());
    }
}

void installAccessibility() {
    // The initialiser of a local static runs on the first call only, so later calls install
    // nothing.
    static const bool installed = [] {
        QAccessible::installFactory(programInterfaces);
        return true;
    }();
    (void)installed;
}

void announce(QWidget* owner, const QString& text) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(owner);
    if (auto* own = dynamic_cast<NamedAccessible*>(iface)) own->announce(text);
}

void announceTextChange(QWidget* widget, const QString& before, const QString& now) {
    if (before == now || !QAccessible::isActive()) return;
    if (widget->isVisible()) {
        tellTextChange(widget, before, now);
        return;
    }
    // A widget still being made (never shown nor hidden yet), or one in a window not
    // yet on screen, has not been read.
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide) || !widget->window()->isVisible())
        return;
    TextOnShow::of(widget)->holdBack(before);
}

void tellLineTicked(QListWidget* list, int row) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* line = iface != nullptr ? iface->child(row) : nullptr;
    if (line == nullptr) return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(line, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace normodoc
