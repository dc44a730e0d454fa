// MainView's input: user input on the widgets turned into the model's events. The
// widgets decide nothing themselves; the model does, and the view mirrors it.
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "view/input_codes.h"
#include "view/main_view.h"
#include "view/sync_guard.h"
#include "view/widgets.h"

namespace normodoc {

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
        case ControlKind::ListBox:
            connectList(static_cast<ListBox&>(control), static_cast<QListWidget*>(widget));
            break;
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

void MainView::connectList(ListBox& box, QListWidget* list) {
    if (box.multiSelect()) {
        list->viewport()->installEventFilter(this);
        // A reader's press and the space bar on the current line are a mouse
        // press on that line: the model ticks and keeps the highlight, so the
        // highlight always shows what is judged.
        const auto press = [this, &box, list](int row) {
            if (syncing_ || row < 0 || row >= list->count()) return;
            const QPoint at = list->visualItemRect(list->item(row)).center();
            list->setFocus(Qt::OtherFocusReason);
            form_.userMouseDown(box, row, kLeftButton, 0,
                                static_cast<float>(at.x() * kTwipsPerPixel),
                                static_cast<float>(at.y() * kTwipsPerPixel));
        };
        static_cast<ListWidget*>(list)->onAccessiblePress = press;
        static_cast<ListWidget*>(list)->onSpace = press;
    } else {
        // Delivered after the list has finished its own handling of the
        // press or key, since the handler may empty the list.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, &box, list] {
            if (syncing_) return;
            const auto rows = list->selectionModel()->selectedRows();
            if (rows.isEmpty()) return;
            const int row = rows.first().row();
            QTimer::singleShot(0, this, [this, &box, row] { form_.userSelectLine(box, row); });
        });
    }
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (syncing_) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        Control* control = controls_.value(widget, nullptr);
        if (control != nullptr) {
            const int code = characterCode(*static_cast<QKeyEvent*>(event));
            // The key also goes on to the widget's own handling.
            if (code == MainForm::EnterKey && control == &form_.VarOtvet) {
                judge(*control, code);
            } else if (code != 0) {
                form_.userKeyPress(*control, code);
            }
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

// Moves only the model's focus, and returns without effect when there is no button to move to.
void MainView::arrowInGroup(OptionButton& from, int step) {
    // The group's buttons from top to bottom. The arrows stop at either end rather
    // than go round: Up on the first menu line must not reach the exit option.
    std::vector<OptionButton*> group;
    for (Control* sibling : from.parent()->children()) {
        // Hidden buttons are left out, so an arrow passes over them to the next visible one.
        if (sibling->kind() == ControlKind::OptionButton && sibling->visible()) {
            group.push_back(static_cast<OptionButton*>(sibling));
        }
    }
    // Ordered by position, not by creation; buttons with equal tops keep their order among the
    // children.
    std::stable_sort(group.begin(), group.end(), [](const OptionButton* a, const OptionButton* b) {
        return a->top() < b->top();
    });
    const auto at = std::find(group.begin(), group.end(), &from);
    if (at == group.end()) return;
    // Signed arithmetic, so stepping up from the first button gives -1 and not a huge index. In a
    // group of three, index 2 with step 1 gives 3, which is also refused.
    const std::ptrdiff_t next = (at - group.begin()) + step;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(group.size())) return;
    // As a keyboard move of the focus: the button it lands on becomes selected.
    form_.setFocus(*group[static_cast<std::size_t>(next)]);
}

void MainView::onFocusChanged(QWidget* now) {
    // The new widget is null when the focus leaves the application; the model then keeps the focus
    // it had.
    if (syncing_ || now == nullptr) return;
    // controlFor climbs the parents, so focus on an inner part, such as a combo box's edit line,
    // counts for its control. Widgets that belong to no control are ignored.
    if (Control* control = controlFor(now)) form_.userFocus(*control);
}

}  // namespace normodoc
