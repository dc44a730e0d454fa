// Measures how long the current thread's event loop went without running, for tests
// of calls that must keep it running while they wait.
#pragma once

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace normodoc::testing {

// While it lives, a precise timer in the current thread's event loop ticks every
// `interval`; a gap between ticks longer than that is time the loop did not run.
class LoopWatch {
  public:
    using Clock = std::chrono::steady_clock;

    explicit LoopWatch(std::chrono::milliseconds interval = std::chrono::milliseconds(5))
        : interval_(interval) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval_);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const Clock::time_point now = Clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        reset();
        timer_.start();
    }

    // The longest time the loop did not run since the start or reset(), counting the
    // time since the last tick, so that a blocking call just made is included.
    std::chrono::milliseconds longestBlock() const {
        const Clock::duration gap = std::max(longest_, Clock::now() - last_);
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(gap - interval_),
                        std::chrono::milliseconds(0));
    }

    void reset() {
        last_ = Clock::now();
        longest_ = Clock::duration::zero();
    }

  private:
    std::chrono::milliseconds interval_;
    QTimer timer_;
    Clock::time_point last_;
    Clock::duration longest_ = Clock::duration::zero();
};

}  // namespace normodoc::testing
