/*
 * Lets a network request wait without freezing the window, by running a nested event loop until a
 * trigger fires, time runs out or the user gives up. begin() opens a request and starts the delay
 * for the message; socket() and until() each supply a trigger to run(); end() hides the message
 * and releases the input. Abandoning outlasts a single wait: later waits return at once until
 * begin() clears the flag. The event filter stays installed from the first loop to end(), but
 * swallows input only while a loop runs.
 */
#include "view/network_wait.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>

#include "platform/system.h"

namespace normodoc {
namespace {

// Exit codes of the waiting loop; anything else (the application quitting) is taken
// as abandoning the wait.
enum : int { kReady = 1, kTimedOut = 2, kAbandoned = 3 };

bool readyNow(int fd, NetworkWait::Direction direction) {
    return waitForSocket(fd, direction == NetworkWait::Direction::Write, 0) == SocketState::Ready;
}

// Types not listed, such as paints, timers and mouse moves, pass through, which keeps the window
// alive during a wait.
bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

QtNetworkWait::QtNetworkWait() {
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kShowAfterMs);
    connect(&showTimer_, &QTimer::timeout, this, [this] {
        shown_ = true;
        if (showWaiting) showWaiting(what_);
    });
}

// Removes the filter and the busy cursor if end() was not called.
QtNetworkWait::~QtNetworkWait() {
    holdInput(false);
}

void QtNetworkWait::begin(const std::string& what) {
    what_ = QString::fromStdString(what);
    requesting_ = true;
    abandoned_ = false;
    showTimer_.start();
}

void QtNetworkWait::end() {
    requesting_ = false;
    showTimer_.stop();
    // A request that ends before the delay is over has shown nothing, so there is nothing to hide.
    if (shown_ && showWaiting) showWaiting(QString());
    shown_ = false;
    holdInput(false);
}

void QtNetworkWait::holdInput(bool hold) {
    // Override cursors form a stack, so each one set needs exactly one restore; ignoring repeated
    // calls keeps them paired over several waits.
    if (hold == holding_) return;
    holding_ = hold;
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (hold) {
        QCoreApplication::instance()->installEventFilter(this);
        if (gui) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
        if (gui) QGuiApplication::restoreOverrideCursor();
    }
}

bool QtNetworkWait::eventFilter(QObject* watched, QEvent* event) {
    if (loop_ == nullptr || !isInput(event->type())) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        abandoned_ = true;
        loop_->exit(kAbandoned);
    }
    return true;
}

NetworkWait::Outcome QtNetworkWait::run(
    Deadline deadline, const std::function<void(const std::function<void()>& ready)>& arm) {
    if (abandoned_) return Outcome::Abandoned;
    // Rounded up, so that a remaining 0.3 ms counts as 1 and not as a timeout.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Outcome::TimedOut;
    // A wait without begin() opens a request with an empty text, which lasts until end().
    if (!requesting_) begin({});
    holdInput(true);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    connect(&timeout, &QTimer::timeout, &loop, [&loop] { loop.exit(kTimedOut); });
    // Capped at a day, 86,400,000 ms, because the timer takes an int, which milliseconds overflow
    // after about 24.8 days.
    timeout.start(static_cast<int>(std::min<long long>(left.count(), 24 * 3600 * 1000)));
    // arm may only set up the trigger: an exit() called before exec() is lost, so calling ready
    // directly inside arm would not end the wait.
    arm([&loop] { loop.exit(kReady); });
    // Waits can nest. Escape ends the innermost loop, and restoring the pointer keeps loop_ from
    // outliving the local it points to.
    QEventLoop* outer = loop_;
    loop_ = &loop;
    const int code = loop.exec();
    loop_ = outer;
    switch (code) {
        case kReady:
            return Outcome::Ready;
        case kTimedOut:
            return Outcome::TimedOut;
        default:
            abandoned_ = true;
            return Outcome::Abandoned;
    }
}

NetworkWait::Outcome QtNetworkWait::socket(int fd, Direction direction, Deadline deadline) {
    if (abandoned_) return Outcome::Abandoned;
    // Checked before the deadline, so a ready socket succeeds even when the time is up.
    if (readyNow(fd, direction)) return Outcome::Ready;
    QSocketNotifier notifier(
        fd, direction == Direction::Read ? QSocketNotifier::Read : QSocketNotifier::Write);
    return run(deadline, [&notifier](const std::function<void()>& ready) {
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [ready, &notifier] {
            // The notifier keeps firing while the socket stays ready, so it is silenced after the
            // first signal.
            notifier.setEnabled(false);
            ready();
        });
    });
}

NetworkWait::Outcome QtNetworkWait::until(const std::function<bool()>& done, Deadline deadline) {
    if (abandoned_) return Outcome::Abandoned;
    if (done()) return Outcome::Ready;
    QTimer poll;
    // Nothing signals that the condition holds, so it is tested about every millisecond while the
    // loop runs.
    poll.setInterval(1);
    return run(deadline, [&poll, &done](const std::function<void()>& ready) {
        QObject::connect(&poll, &QTimer::timeout, &poll, [ready, &done] {
            if (done()) ready();
        });
        poll.start();
    });
}

}  // namespace normodoc
