#include "view/main_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "look/look.h"
#include "look/plain_text.h"
#include "view/accessibility.h"
#include "view/conversions.h"
#include "view/input_codes.h"
#include "view/widgets.h"

// The pictures are compiled into this static library; a static library's resources
// must be registered by name before first use.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace normodoc {

int twipsToPixels(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

namespace {

// Sets the flag for the duration of a scope and restores what it was.
class SyncGuard {
  public:
    explicit SyncGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~SyncGuard() { flag_ = saved_; }

  private:
    bool& flag_;
    bool saved_;
};

Qt::Alignment toQtAlignment(Align align) {
    switch (align) {
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

QPalette controlPalette(const ControlLayout& layout, const QPalette& base) {
    QPalette p = base;
    const QColor text = layout.textColour ? toQColor(*layout.textColour) : QColor(Qt::black);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    const QColor grey = toQColor(colours::grey);
    switch (layout.back) {
        case Back::Grey:
            p.setColor(QPalette::Window, grey);
            p.setColor(QPalette::Base, grey);
            break;
        case Back::Window:
            p.setColor(QPalette::Base, Qt::white);
            break;
        case Back::Button:
            p.setColor(QPalette::Button, grey);
            break;
    }
    return p;
}

}  // namespace

MainView::MainView(MainForm& form, QWidget* parent, Creation creation)
    : QWidget(parent), form_(form), pending_(creation == Creation::VisibleFirst) {
    initResources();
    installAccessibility();
    SyncGuard guard(syncing_);
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(toQString(form.caption()));
    setFixedSize(twipsToPixels(form.width()), twipsToPixels(form.height()));
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(colours::grey));
    setPalette(p);
    setAutoFillBackground(true);

    if (!pending_) {
        setWindowIcon(programIcon());
        createWidgets(false);
    }
    windowMoved();

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { form_.userHelpKey(); });
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    form.setObserver(this);
}

void MainView::createWidgets(bool visibleOnly) {
    SyncGuard guard(syncing_);
    auto make = [this](Control& control, auto& self) -> void {
        if (widgetFor(control) != nullptr) return;
        if (control.parent() != nullptr) self(*control.parent(), self);
        QWidget* parentWidget = control.parent() ? widgetFor(*control.parent()) : this;
        if (auto* picture = dynamic_cast<PictureWidget*>(parentWidget)) {
            parentWidget = picture->clientArea();
        }
        QWidget* widget = createWidget(control, parentWidget);
        widgets_[&control] = widget;
        controls_.insert(widget, &control);
        applyAll(control);
        connectInput(control, widget);
    };
    std::vector<Control*> controls = form_.controls();
    if (visibleOnly) {
        std::erase_if(controls, [](const Control* control) {
            for (const Control* c = control; c != nullptr; c = c->parent()) {
                if (!c->visible()) return true;
            }
            return false;
        });
        // A new widget joins the end of the focus chain, and the toolkit cannot
        // always reorder a chain it did not build: made in tab order, the shown
        // widgets take the focus in the same order as when all are made at once.
        std::stable_sort(controls.begin(), controls.end(), [](const Control* a, const Control* b) {
            return a->layout().tabIndex < b->layout().tabIndex;
        });
    }
    for (Control* control : controls) make(*control, make);
    applyStacking();
    applyTabOrder();
    nameAfterLabels();
}

void MainView::finishCreation() {
    if (!pending_) return;
    pending_ = false;
    // The icon's eight images are read when the window manager is given them; the
    // first frame does not show it.
    setWindowIcon(programIcon());
    createWidgets(false);
    if (Control* focus = form_.focus()) focusMoved(focus);
}

void MainView::setVisible(bool visible) {
    if (visible && pending_ && !shown_) {
        shown_ = true;
        createWidgets(true);
    }
    QWidget::setVisible(visible);
}

void MainView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (pending_ && !finishQueued_) {
        // Runs once this frame is on the screen, before the next event.
        finishQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { finishCreation(); }, Qt::QueuedConnection);
    }
}

MainView::~MainView() {
    if (form_.observer() == this) form_.setObserver(nullptr);
    // The children would otherwise die in ~QWidget, after this object has stopped
    // being a MainView, and the focus and signals they give up on the way would call
    // into it. Nothing they report now is user input.
    disconnect(focusConnection_);
    syncing_ = true;
    while (!children().isEmpty()) delete children().constFirst();
}

QWidget* MainView::widgetFor(const Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

Control* MainView::controlFor(const QWidget* widget) const {
    for (const QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget()) {
        if (Control* c = controls_.value(w, nullptr)) return c;
    }
    return nullptr;
}

QWidget* MainView::createWidget(Control& control, QWidget* parent) {
    const ControlLayout& layout = control.layout();
    QWidget* widget = nullptr;
    switch (control.kind()) {
        case ControlKind::Frame:
            widget = new FrameWidget(parent);
            break;
        case ControlKind::Label:
            widget = new LabelWidget(parent, toQtAlignment(layout.align), layout.border);
            break;
        case ControlKind::TextBox:
            if (layout.multi) {
                auto* edit = new QTextEdit(parent);
                edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                // The box holds two lines; a longer question gets a scroll bar
                // rather than being cut off unseen.
                edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                edit->setLineWrapMode(QTextEdit::WidgetWidth);
                edit->setAcceptRichText(false);
                edit->setTabChangesFocus(true);
                edit->document()->setDocumentMargin(1);
                widget = edit;
            } else {
                widget = new QLineEdit(parent);
            }
            break;
        case ControlKind::ListBox: {
            auto* list = new ListWidget(
                parent, layout.multi ? ListWidget::Lines::Pressed : ListWidget::Lines::Selected);
            // The model decides what is highlighted in a multiple-selection list;
            // the toolkit's own toggling would let the two drift apart.
            list->setSelectionMode(layout.multi ? QAbstractItemView::NoSelection
                                                : QAbstractItemView::SingleSelection);
            // An answer line wider than the list wraps, so that no answer is hidden;
            // the list then scrolls. A listing line is one row, cut at the list's
            // edge, with its whole text in its tooltip.
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            list->setWordWrap(layout.multi);
            list->setTextElideMode(Qt::ElideNone);
            list->setResizeMode(QListView::Adjust);
            list->setItemDelegate(new ListLineDelegate(list, layout.multi));
            list->setFrameStyle(QFrame::Box | QFrame::Plain);
            list->setLineWidth(1);
            widget = list;
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new TopicBox(parent);
            combo->setMaxVisibleItems(9);
            widget = combo;
            break;
        }
        case ControlKind::OptionButton:
            widget = new OptionWidget(parent);
            break;
        case ControlKind::CommandButton:
            widget = new CommandWidget(parent);
            break;
        case ControlKind::PictureBox:
            widget =
                new PictureWidget(parent, readBitmap(QStringLiteral(":/images/background.bmp")));
            // What the photograph shows, for a screen reader: it has the focus at start-up.
            widget->setAccessibleName(QStringLiteral(
                "Фотография: железнодорожный путь со стрелочным переводом и светофор"));
            break;
        case ControlKind::DataControl:
            widget = new NavigatorWidget(parent, toQString(control.name()));
            break;
    }
    widget->setObjectName(toQString(control.name()));
    widget->setFont(designFont(layout.bold));
    widget->setPalette(controlPalette(layout, widget->palette()));
    widget->setAutoFillBackground(true);
    widget->setFocusPolicy(control.takesFocus() ? Qt::StrongFocus : Qt::NoFocus);
    return widget;
}

void MainView::connectInput(Control& control, QWidget* widget) {
    switch (control.kind()) {
        case ControlKind::OptionButton: {
            auto* button = static_cast<QRadioButton*>(widget);
            auto& option = static_cast<OptionButton&>(control);
            // The button does not uncheck itself or its group: the model decides.
            connect(button, &QRadioButton::clicked, this, [this, &option, button] {
                if (syncing_) return;
                form_.userSelect(option);
                SyncGuard guard(syncing_);
                button->setChecked(option.value());
            });
            static_cast<OptionWidget*>(widget)->onArrow = [this, &option](int step) {
                if (!syncing_) arrowInGroup(option, step);
            };
            break;
        }
        case ControlKind::CommandButton: {
            auto& command = static_cast<CommandButton&>(control);
            connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                    [this, &command] {
                        if (!syncing_) form_.userClick(command);
                    });
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = static_cast<TopicBox*>(widget);
            auto& box = static_cast<ComboBox&>(control);
            // Only typing counts: choosing a line also changes the edit text.
            connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, &box](const QString& text) {
                        if (!syncing_) form_.userEdit(box, text.toStdString());
                    });
            combo->onChoose = [this, &box](int index) {
                if (!syncing_) form_.userChoose(box, index);
            };
            break;
        }
        case ControlKind::TextBox:
            if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                connect(line, &QLineEdit::textEdited, this, [this, &control](const QString& text) {
                    if (!syncing_) form_.userEdit(control, text.toStdString());
                });
            } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
                connect(edit, &QTextEdit::textChanged, this, [this, &control, edit] {
                    if (!syncing_) form_.userEdit(control, edit->toPlainText().toStdString());
                });
            }
            break;
        case ControlKind::ListBox: {
            auto* list = static_cast<QListWidget*>(widget);
            auto& box = static_cast<ListBox&>(control);
            if (box.multiSelect()) {
                list->viewport()->installEventFilter(this);
                static_cast<ListWidget*>(list)->onAccessiblePress = [this, &box, list](int row) {
                    if (syncing_ || row < 0 || row >= list->count()) return;
                    const QPoint at = list->visualItemRect(list->item(row)).center();
                    list->setFocus(Qt::OtherFocusReason);
                    form_.userMouseDown(box, row, kLeftButton, 0,
                                        static_cast<float>(at.x() * kTwipsPerPixel),
                                        static_cast<float>(at.y() * kTwipsPerPixel));
                };
                // The space bar toggles the highlight of the current line and ticks
                // nothing: only presses tick.
                static_cast<ListWidget*>(list)->onSpace = [this, &box](int row) {
                    if (syncing_ || form_.waiting() || row >= box.listCount()) return;
                    box.setListIndex(row);
                    box.setSelected(row, !box.selected(row));
                };
            } else {
                // Delivered after the list has finished its own handling of the
                // press or key, since the handler may empty the list.
                connect(list, &QListWidget::itemSelectionChanged, this, [this, &box, list] {
                    if (syncing_) return;
                    const auto rows = list->selectionModel()->selectedRows();
                    if (rows.isEmpty()) return;
                    const int row = rows.first().row();
                    QTimer::singleShot(0, this,
                                       [this, &box, row] { form_.userSelectLine(box, row); });
                });
            }
            break;
        }
        case ControlKind::DataControl: {
            auto* navigator = static_cast<NavigatorWidget*>(widget);
            auto& data = static_cast<DataControl&>(control);
            const std::pair<NavigatorWidget::Move, DataMove> moves[] = {
                {NavigatorWidget::First, DataMove::First},
                {NavigatorWidget::Previous, DataMove::Previous},
                {NavigatorWidget::Next, DataMove::Next},
                {NavigatorWidget::Last, DataMove::Last}};
            for (auto [button, move] : moves) {
                connect(navigator->button(button), &QPushButton::clicked, this,
                        [this, &data, navigator, move = move] {
                            if (form_.waiting()) return;  // held back: no move
                            form_.userDataMove(data, move);
                            announceRecord(navigator);
                        });
            }
            break;
        }
        default:
            break;
    }
    if (form_.handles(control, Event::KeyPress)) widget->installEventFilter(this);
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (syncing_) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        Control* control = controls_.value(widget, nullptr);
        if (control != nullptr) {
            const int code = characterCode(*static_cast<QKeyEvent*>(event));
            // The key also goes on to the widget's own handling.
            if (code != 0) form_.userKeyPress(*control, code);
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* list = widget ? qobject_cast<QListWidget*>(widget->parentWidget()) : nullptr;
        Control* control = list ? controls_.value(list, nullptr) : nullptr;
        if (control == nullptr || control->kind() != ControlKind::ListBox) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = list->indexAt(pos);
        list->setFocus(Qt::MouseFocusReason);
        form_.userMouseDown(static_cast<ListBox&>(*control), index.isValid() ? index.row() : -1,
                            mouseButtonCode(mouse->button()), shiftCode(mouse->modifiers()),
                            static_cast<float>(pos.x() * kTwipsPerPixel),
                            static_cast<float>(pos.y() * kTwipsPerPixel));
        return true;  // the model has decided the highlight
    }
    return QWidget::eventFilter(watched, event);
}

void MainView::showWaiting(const QString& text) {
    QWidget* panel = widgetFor(form_.FindDoc);
    if (text.isEmpty() || panel == nullptr) {
        if (waiting_) waiting_->hide();
        return;
    }
    if (!waiting_) {
        waiting_ = new QLabel(panel);
        waiting_->setObjectName(QStringLiteral("Waiting"));
        waiting_->setTextFormat(Qt::PlainText);
        waiting_->setAlignment(Qt::AlignCenter);
        waiting_->setWordWrap(true);
        waiting_->setFrameShape(QFrame::Box);
        waiting_->setAutoFillBackground(true);
        waiting_->setFont(font());
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, toQColor(colours::grey));
        p.setColor(QPalette::WindowText, toQColor(colours::darkBlue));
        waiting_->setPalette(p);
    }
    // Where the title of the record is, across the panel.
    const Control& name = form_.NameLab;
    waiting_->setGeometry(twipsToPixels(name.left()), twipsToPixels(name.top()),
                          twipsToPixels(name.width()), twipsToPixels(name.height()));
    waiting_->setText(text);
    waiting_->setAccessibleName(text);
    waiting_->raise();
    waiting_->show();
}

void MainView::arrowInGroup(OptionButton& from, int step) {
    // The group's buttons from top to bottom. The arrows stop at either end rather
    // than go round: Up on the first menu line must not reach the exit option.
    std::vector<OptionButton*> group;
    for (Control* sibling : from.parent()->children()) {
        if (sibling->kind() == ControlKind::OptionButton && sibling->visible()) {
            group.push_back(static_cast<OptionButton*>(sibling));
        }
    }
    std::stable_sort(group.begin(), group.end(), [](const OptionButton* a, const OptionButton* b) {
        return a->top() < b->top();
    });
    const auto at = std::find(group.begin(), group.end(), &from);
    if (at == group.end()) return;
    const std::ptrdiff_t next = (at - group.begin()) + step;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(group.size())) return;
    // As a keyboard move of the focus: the button it lands on becomes selected.
    form_.setFocus(*group[static_cast<std::size_t>(next)]);
}

void MainView::closeEvent(QCloseEvent* event) {
    // Closing the window by any means (window manager, taskbar, Alt+F4) ends the
    // program as the exit option does; the window stays until the loop ends.
    event->ignore();
    form_.Option11_Click();
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Control* focus = form_.focus()) focusMoved(focus);
}

void MainView::onFocusChanged(QWidget* now) {
    if (syncing_ || now == nullptr) return;
    if (Control* control = controlFor(now)) form_.userFocus(*control);
}

// ---- mirroring the model

void MainView::applyAll(Control& control) {
    QWidget* widget = widgetFor(control);
    applyText(control, widget);
    applyGeometry(control, widget);
    applyItems(control, widget);
    applySelection(control, widget);
    widget->setVisible(control.visible());
}

void MainView::controlChanged(Control& control, Property property) {
    QWidget* widget = widgetFor(control);
    if (widget == nullptr) {
        // Not made yet: made with the current state once shown.
        if (shown_) finishCreation();
        return;
    }
    SyncGuard guard(syncing_);
    switch (property) {
        case Property::Text:
            applyText(control, widget);
            break;
        case Property::Visible:
            widget->setVisible(control.visible());
            break;
        case Property::Geometry:
            applyGeometry(control, widget);
            break;
        case Property::Items:
            applyItems(control, widget);
            applySelection(control, widget);
            break;
        case Property::Selection:
            applySelection(control, widget);
            break;
    }
}

void MainView::windowMoved() {
    move(twipsToPixels(form_.left()), twipsToPixels(form_.top()));
}

void MainView::focusMoved(Control* focus) {
    if (focus == nullptr) return;
    SyncGuard guard(syncing_);
    if (QWidget* widget = widgetFor(*focus)) widget->setFocus(Qt::OtherFocusReason);
}

void MainView::applyText(Control& control, QWidget* widget) {
    const QString text = toQString(control.text());
    switch (control.kind()) {
        case ControlKind::Frame: {
            auto* frame = static_cast<FrameWidget*>(widget);
            const QString before = frame->caption();
            frame->setCaption(text);
            announceTextChange(frame, before, text);
            break;
        }
        case ControlKind::Label: {
            auto* label = static_cast<LabelWidget*>(widget);
            const QString before = label->text();
            label->setText(text);
            announceTextChange(label, before, text);
            for (const auto& [named, by] : labelledBy_) {
                QWidget* labelled = by == &control ? widgetFor(*named) : nullptr;
                if (labelled != nullptr) labelled->setAccessibleName(text.trimmed());
            }
            break;
        }
        case ControlKind::TextBox:
            if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                if (line->text() != text) line->setText(text);
            } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
                if (edit->toPlainText() != text) edit->setPlainText(text);
                // The box shows two lines of the question; hovering shows the whole of
                // it, in lines as wide as the box.
                const QStringList lines = wrapText(text.trimmed(), QFontMetrics(QToolTip::font()),
                                                   twipsToPixels(control.width()));
                edit->setToolTip(plainToolTip(lines.join(QLatin1Char('\n'))));
            }
            for (const auto& [described, by] : describedBy_) {
                QWidget* other = by == &control ? widgetFor(*described) : nullptr;
                if (other != nullptr) other->setAccessibleDescription(text.trimmed());
            }
            break;
        case ControlKind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(widget);
            if (combo->currentText() != text) combo->setEditText(text);
            break;
        }
        case ControlKind::OptionButton:
        case ControlKind::CommandButton:
            static_cast<QAbstractButton*>(widget)->setText(text);
            break;
        case ControlKind::DataControl:
            static_cast<NavigatorWidget*>(widget)->setCaption(text);
            break;
        case ControlKind::ListBox:
        case ControlKind::PictureBox:
            break;
    }
}

void MainView::applyGeometry(Control& control, QWidget* widget) {
    widget->setGeometry(twipsToPixels(control.left()), twipsToPixels(control.top()),
                        twipsToPixels(control.width()), twipsToPixels(control.height()));
}

void MainView::applyItems(Control& control, QWidget* widget) {
    if (control.kind() == ControlKind::ListBox) {
        auto* list = static_cast<QListWidget*>(widget);
        list->clear();
        const bool wraps = list->wordWrap();
        for (const std::string& line : static_cast<ListBox&>(control).items()) {
            auto* item = new QListWidgetItem(toQString(line), list);
            // A line that may be cut shows its whole text on hovering.
            if (!wraps) item->setToolTip(plainToolTip(item->text()));
        }
    } else if (control.kind() == ControlKind::ComboBox) {
        auto* combo = static_cast<QComboBox*>(widget);
        combo->clear();
        for (const std::string& line : static_cast<ComboBox&>(control).items()) {
            combo->addItem(toQString(line));
        }
    }
}

void MainView::applySelection(Control& control, QWidget* widget) {
    switch (control.kind()) {
        case ControlKind::OptionButton:
            static_cast<QRadioButton*>(widget)->setChecked(
                static_cast<OptionButton&>(control).value());
            break;
        case ControlKind::ListBox: {
            auto* list = static_cast<QListWidget*>(widget);
            auto& box = static_cast<ListBox&>(control);
            // Straight to the selection model: the list's own setters refuse to
            // highlight while the user may not select.
            QItemSelectionModel* selection = list->selectionModel();
            for (int i = 0; i < list->count(); ++i) {
                selection->select(list->model()->index(i, 0), box.selected(i)
                                                                  ? QItemSelectionModel::Select
                                                                  : QItemSelectionModel::Deselect);
            }
            if (box.listIndex() >= 0) {
                list->setCurrentRow(box.listIndex(), QItemSelectionModel::NoUpdate);
            }
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(widget);
            auto& box = static_cast<ComboBox&>(control);
            combo->setCurrentIndex(box.listIndex());
            if (combo->currentText() != toQString(box.text()))
                combo->setEditText(toQString(box.text()));
            break;
        }
        default:
            break;
    }
}

void MainView::nameAfterLabels() {
    // The answer list after its heading, the listing after the label that carries
    // the listing's heading, the question after its heading, the attribute box after
    // the option that brings it up.
    labelledBy_ = {{&form_.VarOtvet, &form_.Label2},
                   {&form_.ListDoc, &form_.TitleNameLab},
                   {&form_.Vopros, &form_.Label3},
                   {&form_.InputText, &form_.Option14}};
    for (const auto& [named, by] : labelledBy_) {
        if (QWidget* widget = widgetFor(*named))
            widget->setAccessibleName(toQString(by->text()).trimmed());
    }
    // The answer list is described by the question, which a screen reader then reads
    // when the list takes the focus.
    describedBy_ = {{&form_.VarOtvet, &form_.Vopros}};
    for (const auto& [described, by] : describedBy_) {
        if (QWidget* widget = widgetFor(*described))
            widget->setAccessibleDescription(toQString(by->text()).trimmed());
    }
}

void MainView::announceRecord(QWidget* navigator) {
    // The record's number and title, as the labels bound to the data control show them.
    QStringList parts;
    for (const Label* label : {&form_.NumLab, &form_.NameLab}) {
        const QString text = toQString(label->caption()).trimmed();
        if (!text.isEmpty()) parts << text;
    }
    if (!parts.isEmpty()) announce(navigator, parts.join(QStringLiteral(" — ")));
}

void MainView::applyStacking() {
    // Among siblings the first listed lies on top: raise from the last to the first.
    std::vector<const Control*> topLevel;
    for (const Control* control : form_.controls()) {
        if (control->parent() == nullptr) topLevel.push_back(control);
        const auto& children = control->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (QWidget* widget = widgetFor(**it)) widget->raise();
        }
    }
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it) {
        if (QWidget* widget = widgetFor(**it)) widget->raise();
    }
}

void MainView::applyTabOrder() {
    std::vector<const Control*> order;
    for (const Control* control : form_.controls()) {
        if (control->takesFocus() && control->layout().tabIndex >= 0 && widgetFor(*control)) {
            order.push_back(control);
        }
    }
    std::sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->layout().tabIndex < b->layout().tabIndex;
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(widgetFor(*order[i - 1]), widgetFor(*order[i]));
    }
}

}  // namespace normodoc
