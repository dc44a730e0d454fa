// Standard-library implementations of the random source and the clock.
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

}  // namespace normodoc
