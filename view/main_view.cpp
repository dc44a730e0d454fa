// MainView's building: the widgets made from the control tree and its layout, and
// the window's own life (shown, painted, closed). Input, the mirror of the model and
// the order of the widgets are in main_view_input.cpp, main_view_mirror.cpp and
// main_view_stacking.cpp.
#include "view/main_view.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "look/look.h"
#include "view/accessibility.h"
#include "view/conversions.h"
#include "view/sync_guard.h"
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
    : QWidget(parent), form_(form), names_(form), pending_(creation == Creation::VisibleFirst) {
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
    std::vector<QWidget*> made;
    auto make = [this, &made](Control& control, auto& self) -> void {
        if (widgetFor(control) != nullptr) return;
        if (control.parent() != nullptr) self(*control.parent(), self);
        QWidget* parentWidget = control.parent() ? widgetFor(*control.parent()) : this;
        if (auto* picture = dynamic_cast<PictureWidget*>(parentWidget)) {
            parentWidget = picture->clientArea();
        }
        QWidget* widget = createWidget(control, parentWidget);
        made.push_back(widget);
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
    for (const Control* control : form_.controls()) applyCoverFocus(*control);
    names_.nameAll(*this);
    // Widgets made once the window is on screen join a tree a screen reader has
    // already read and keeps: it learns of them only when told, each in its parent's
    // list of children, parents first. The toolkit tells of no widget it makes.
    if (isVisible()) {
        for (QWidget* widget : made) {
            QAccessibleEvent created(widget, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&created);
        }
    }
}

void MainView::finishCreation() {
    if (!pending_) return;
    pending_ = false;
    // The icon's eight images are read when the window manager is given them; the
    // first frame does not show it.
    setWindowIcon(programIcon());
    createWidgets(false);
    if (Control* focus = form_.focus()) focusMoved(focus);
    // A table the model left to open after the first frame: now, before any input.
    form_.openData();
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

}  // namespace normodoc
