// MainView's mirror of the model: every property change written into its widget
// (and, through ControlNames, into the accessible names that follow it), and the
// line that says what the data control waits for.
#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <utility>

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

// Brings a widget wholly into line with its control. The widget must exist, as there is no null
// check here. Items come before the selection because refilling a list drops its highlights, and
// refilling a combo box disturbs the text that applyText has just written; applySelection puts
// both right.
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

// A null control leaves the focus where it is. The guard is taken before setFocus because focus
// handlers can run inside that call.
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
                const QModelIndex index = list->model()->index(i, 0);
                const bool was = selection->isSelected(index);
                selection->select(index, box.selected(i) ? QItemSelectionModel::Select
                                                         : QItemSelectionModel::Deselect);
                // An answer line's highlight is its tick.
                if (box.multiSelect() && was != box.selected(i)) tellLineTicked(list, i);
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
        // Empty parts are dropped so that no dash is left dangling: "12" and "Title" give "12 —
        // Title", a title alone is read alone, and two blank labels announce nothing. The labels
        // must already show the new record.
        const QString text = toQString(label->caption()).trimmed();
        if (!text.isEmpty()) parts << text;
    }
    if (!parts.isEmpty()) announce(navigator, parts.join(QStringLiteral(" — ")));
}

namespace {

// The testing panel's texts that a judgement changes, in panelTexts' order.
enum PanelText { kNote, kEndText, kAsked, kRight, kQuestion, kLines };

// `text` as a sentence of its own, as a reader pauses after it.
QString sentence(const QString& text) {
    static const QString kEnds = QStringLiteral(".:;?!");
    return text.isEmpty() || kEnds.contains(text.back()) ? text : text + QLatin1Char('.');
}

}  // namespace

void MainView::judge(Control& list, int code) {
    const QStringList before = panelTexts();
    const int explanations = form_.explanationsOpened();
    form_.userKeyPress(list, code);
    const QString news = judgementNews(before);
    if (news.isEmpty()) return;
    // The explanation has the user now, read from its heading: the panel's news
    // would talk over it, so it waits until the user is back in this window.
    if (form_.explanationsOpened() != explanations) {
        heldNews_ = news;
        return;
    }
    announce(widgetFor(form_.CheckDoc), news);
}

void MainView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || heldNews_.isEmpty())
        return;
    // After the reader has heard where the focus is on coming back.
    QTimer::singleShot(0, this, [this] {
        const QString news = std::exchange(heldNews_, QString());
        if (!news.isEmpty()) announce(widgetFor(form_.CheckDoc), news);
    });
}

// As the panel shows them: without the controls that would make a bank's text read
// as other words.
QStringList MainView::panelTexts() const {
    QStringList texts;
    for (const std::string* text :
         {&form_.ResumeOll.caption(), &form_.MiniHelp.caption(), &form_.ColVopros.caption(),
          &form_.SumPrOtvet.caption(), &form_.Vopros.text()}) {
        texts << withoutBidiControls(toQString(*text)).simplified();
    }
    for (const std::string& line : form_.VarOtvet.items()) {
        texts << withoutBidiControls(toQString(line)).simplified();
    }
    return texts;
}

// What a sighted user sees change after a judgement, no more: the end of the run (its
// note and text), the counts as they stand, under their headings, and the next
// question with its lines. Nothing tells right from wrong but the count itself.
QString MainView::judgementNews(const QStringList& before) const {
    const QStringList now = panelTexts();
    if (now == before) return {};
    QStringList parts;
    const auto changed = [&](int i) { return i >= before.size() || before[i] != now[i]; };
    for (int i : {kNote, kEndText}) {
        if (changed(i) && !now[i].isEmpty()) parts << sentence(now[i]);
    }
    const std::pair<const Label*, int> counts[] = {{&form_.Zagol1, kAsked},
                                                   {&form_.Zagol2, kRight}};
    for (const auto& [heading, i] : counts) {
        if (!now[i].isEmpty()) {
            parts << sentence(toQString(heading->caption()).simplified() + QLatin1Char(' ') +
                              now[i]);
        }
    }
    const bool newQuestion = now.mid(kQuestion) != before.mid(kQuestion);
    if (newQuestion) {
        for (int i = kQuestion; i < now.size(); ++i) {
            if (!now[i].isEmpty()) parts << sentence(now[i]);
        }
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace normodoc
