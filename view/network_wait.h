// Waiting on the network inside the window's event loop: the window keeps painting,
// shows a busy cursor and, after half a second, what it waits for; other input is
// held back, and Escape abandons the wait.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "platform/services.h"

class QEventLoop;

namespace normodoc {

class QtNetworkWait : public QObject, public NetworkWait {
  public:
    QtNetworkWait();
    ~QtNetworkWait() override;

    // Shows what a request waits for, or hides it (an empty text). Set by the view.
    std::function<void(const QString&)> showWaiting;

    void begin(const std::string& what) override;
    void end() override;
    Outcome socket(int fd, Direction direction, Deadline deadline) override;
    Outcome until(const std::function<bool()>& done, Deadline deadline) override;

    // How long the text waits before it is shown.
    static constexpr int kShowAfterMs = 500;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Runs the event loop until `ready` is called by what `arm` sets up, the deadline
    // passes or the user abandons the wait.
    Outcome run(Deadline deadline,
                const std::function<void(const std::function<void()>& ready)>& arm);
    void holdInput(bool hold);

    QString what_;
    bool requesting_ = false;
    bool abandoned_ = false;
    bool holding_ = false;
    bool shown_ = false;
    QTimer showTimer_;
    QEventLoop* loop_ = nullptr;  // while a wait runs
};

}  // namespace normodoc
