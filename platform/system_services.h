// Standard-library implementations of the random source, the clock and a network
// wait that blocks the calling thread (for programs and tests without a window).
#pragma once

#include <random>

#include "platform/services.h"

namespace normodoc {

// A Mersenne twister giving uniform single-precision values in [0, 1).
class StandardRandom : public RandomSource {
  public:
    void seedFromClock() override;
    void seed(double value) override;
    float next() override;

  private:
    std::mt19937 engine_;
};

// The local time of day, in seconds since midnight with millisecond resolution.
class SystemClock : public Clock {
  public:
    float secondsSinceMidnight() override;
    std::int32_t dateNumber() override;
};

// Waits in poll(2), blocking the thread; never abandoned.
class BlockingWait : public NetworkWait {
  public:
    void begin(const std::string&) override {}
    void end() override {}
    Outcome socket(int fd, Direction direction, Deadline deadline) override;
    Outcome until(const std::function<bool()>& done, Deadline deadline) override;
};

}  // namespace normodoc
