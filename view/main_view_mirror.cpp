// MainView's mirror of the model: every property change written into its widget
// (and, through ControlNames, into the accessible names that follow it), and the
// line that says what the data control waits for.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolTip>
#include <algorithm>

#include "look/plain_text.h"
#include "view/accessibility.h"
#include "view/conversions.h"
#include "view/main_view.h"
#include "view/sync_guard.h"
#include "view/widgets.h"

namespace normodoc {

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
    // It may name the server.
    waiting_->setText(withoutBidiControls(text));
    waiting_->setAccessibleName(waiting_->text());
    waiting_->raise();
    waiting_->show();
}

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
            if (const Control* parent = control.parent()) applyCoverFocus(*parent);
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

void MainView::applyCoverFocus(const Control& picture) {
    // The photograph takes a tab stop only while nothing is shown over it: what a
    // sighted user sees there then is the panel in it (the search panel).
    QWidget* widget = widgetFor(picture);
    if (widget == nullptr || picture.kind() != ControlKind::PictureBox || !picture.takesFocus())
        return;
    const auto& children = picture.children();
    const bool covered = std::any_of(children.begin(), children.end(),
                                     [](const Control* child) { return child->visible(); });
    widget->setFocusPolicy(covered ? Qt::NoFocus : Qt::StrongFocus);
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
    // A record's field, a bank's question or a file's name shows without the controls
    // that would make it read as other words; what the user typed stays as typed.
    const QString typed = toQString(control.text());
    const QString text = withoutBidiControls(typed);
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
            names_.follow(*this, control, text);
            break;
        }
        case ControlKind::TextBox:
            if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                if (line->text() != typed) line->setText(typed);
            } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
                if (edit->toPlainText() != text) edit->setPlainText(text);
                // The box shows two lines of the question; hovering shows the whole of
                // it, in lines as wide as the box.
                const QStringList lines = wrapText(text.trimmed(), QFontMetrics(QToolTip::font()),
                                                   twipsToPixels(control.width()));
                edit->setToolTip(plainToolTip(lines.join(QLatin1Char('\n'))));
            }
            names_.follow(*this, control, text);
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
            auto* item = new QListWidgetItem(withoutBidiControls(toQString(line)), list);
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

void MainView::announceRecord(QWidget* navigator) {
    // The record's number and title, as the labels bound to the data control show them.
    QStringList parts;
    for (const Label* label : {&form_.NumLab, &form_.NameLab}) {
        const QString text = toQString(label->caption()).trimmed();
        if (!text.isEmpty()) parts << text;
    }
    if (!parts.isEmpty()) announce(navigator, parts.join(QStringLiteral(" — ")));
}

}  // namespace normodoc
