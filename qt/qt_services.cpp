/*
 * Puts Qt behind the program's message boxes, screen size and quitting, and finds its data files.
 * show() passes a box straight to showNow() or, while boxes are held and the window is not
 * visible, queues it in pending_; a timer then runs showHeld(), which shows the queue.
 * findCaseInsensitive() matches a name against a directory listing once isBareFileName() has
 * accepted it.
 */
#include "qt/qt_services.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "qt/conversions.h"
#include "qt/plain_text.h"
#include "window/layout.h"

#ifndef NORMODOC_RELATIVE_DATADIR
#define NORMODOC_RELATIVE_DATADIR "../share/normodoc"
#endif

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
        // Only the first queued box starts the timer: with two boxes the size goes 1, 2, and one
        // showHeld() serves both.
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
    // The queue is emptied before the first box opens, because exec() runs a nested event loop in
    // which show() may be called again while this loop is still walking the list.
    for (const Pending& box : std::exchange(pending_, {})) showNow(box);
}

void QtMessageBox::showNow(const Pending& pending) {
    // window_ turns null when the window is destroyed; the active window is then the parent.
    QMessageBox box(toQIcon(pending.icon), toQString(pending.title), toQString(pending.text),
                    QMessageBox::Ok, window_ ? window_.data() : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // The text may carry a database server's or a file's own words.
    makePlain(box);
    box.exec();
}

double QtScreen::widthTwips() {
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

QDir programDataDir() {
    const QDir binDir(QCoreApplication::applicationDirPath());
    const QDir installed(binDir.filePath(QStringLiteral(NORMODOC_RELATIVE_DATADIR)));
    // canonicalPath() is empty for a missing directory, and a QDir of an empty path means the
    // current directory, hence the test first.
    if (installed.exists()) return QDir(installed.canonicalPath());
    return binDir;
}

bool isBareFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString findCaseInsensitive(const QDir& dir, const QString& bareName) {
    if (!isBareFileName(bareName)) return {};
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    if (entries.contains(bareName)) return dir.filePath(bareName);
    for (const QString& entry : entries) {
        if (entry.compare(bareName, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return {};
}

}  // namespace normodoc
