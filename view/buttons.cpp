// The option button, the command button and the topic box.

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "view/widgets.h"

namespace normodoc {

OptionWidget::OptionWidget(QWidget* parent) : QRadioButton(parent) {
    setAutoExclusive(false);
}

void OptionWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            if (onArrow) onArrow(-1);
            return;
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (onArrow) onArrow(+1);
            return;
        default:
            QRadioButton::keyPressEvent(event);
    }
}

void CommandWidget::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries the keypad modifier.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TopicBox::TopicBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Return would otherwise look the typed text up among the lines and choose it.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) { activatedLine(index); });
    // A screen reader names the box by the text in it. Qt does so by itself on Linux;
    // on Windows it takes the accessible name alone, which would stay empty.
    connect(this, &QComboBox::editTextChanged, this,
            [this](const QString& text) { setAccessibleName(text); });
}

bool TopicBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TopicBox::hidePopup() {
    // A line picked in the drop-down list closes it first and is then activated.
    choosing_ = true;
    QComboBox::hidePopup();
    QTimer::singleShot(0, this, [this] { choosing_ = false; });
}

void TopicBox::keyPressEvent(QKeyEvent* event) {
    // The box hands keys on to its edit field, past the filter above.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    choosing_ = true;
    QComboBox::keyPressEvent(event);
    choosing_ = false;
}

void TopicBox::wheelEvent(QWheelEvent* event) {
    // Only the box with the keyboard focus: a wheel turned while merely passing over
    // it must not change the topic, which ends the run on display.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    choosing_ = true;
    QComboBox::wheelEvent(event);
    choosing_ = false;
}

void TopicBox::activatedLine(int index) {
    // Leaving the box activates a line whose text was typed in: not a choice.
    if (!choosing_) return;
    choosing_ = false;
    if (onChoose) onChoose(index);
}

}  // namespace normodoc
