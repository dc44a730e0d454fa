/*
 * Shows message boxes through Qt, gives the primary screen's size in twips and ends the event loop
 * on request. While boxes are held and the window is not visible, show() only queues them; a timer
 * then checks until the window is visible, ends the holding and shows the queue in the order
 * asked. Otherwise a box goes up at once and blocks its caller until closed.
 */
#include "app/qt_services.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "look/plain_text.h"
#include "view/conversions.h"
#include "window/layout.h"

namespace normodoc {

QMessageBox::Icon QtMessageBox::toQIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

void QtMessageBox::show(const std::string& text, const std::string& title, MessageIcon icon) {
    if (holding_ && !(window_ && window_->isVisible())) {
        // Only the first queued box starts the timer; showHeld() rearms itself, so one chain of
        // timers serves the whole queue.
        pending_.push_back({text, title, icon});
        // The event loop runs only once the window has been shown.
        if (pending_.size() == 1) QTimer::singleShot(0, qApp, [this] { showHeld(); });
        return;
    }
    holding_ = false;
    showNow({text, title, icon});
}

void QtMessageBox::showHeld() {
    if (!(window_ && window_->isVisible())) {
        QTimer::singleShot(10, qApp, [this] { showHeld(); });
        return;
    }
    holding_ = false;
    // The queue is emptied before the first box goes up: exec() runs a nested event loop, and the
    // loop here must not walk a vector that could change meanwhile.
    for (const Pending& box : std::exchange(pending_, {})) showNow(box);
}

void QtMessageBox::showNow(const Pending& pending) {
    QMessageBox box(toQIcon(pending.icon), toQString(pending.title), toQString(pending.text),
                    QMessageBox::Ok, window_ ? window_.data() : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // The text may carry a database server's or a file's own words.
    makePlain(box);
    box.exec();
}

double QtScreen::widthTwips() {
    // Null when no screen is connected; the width is then 0.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() * double(kTwipsPerPixel) : 0.0;
}

double QtScreen::heightTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() * double(kTwipsPerPixel) : 0.0;
}

void QtApplication::quit() {
    QCoreApplication::exit(0);
}

}  // namespace normodoc
