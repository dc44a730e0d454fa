// The question draw: a 17-entry additive lagged generator over reals in [0, 1),
// seeded from the clock at start-up and stirred at every step with a value of the
// platform random source.
#pragma once

#include <array>
#include <cstdint>

#include "platform/services.h"

namespace normodoc {

class QuestionGenerator {
  public:
    static constexpr std::int16_t GeneratorSize = 17;

    // Both sources must outlive the generator.
    QuestionGenerator(RandomSource& random, Clock& clock) : random_(random), clock_(clock) {}

    // Fills the table from the clock, mixes in the date and time of the start and
    // reseeds the random source; then 46 stirring steps.
    void seed();
    // One step: advances both indices and writes the fractional part of
    // table[mix] + table[lag] + x to table[mix], the step's output.
    void mix(double x);
    // Appends to `list` ([0]: count, [1..5]: numbers) one number from low to high
    // that it does not hold yet. A full list is left alone. The range must hold more
    // numbers than the list.
    void draw(std::array<std::int16_t, 6>& list, std::int16_t low, std::int16_t high);

    // The state, set up by seed() and then only advanced.
    std::array<double, GeneratorSize> GeneratorTable{};
    std::int16_t MixIndex = 0;
    std::int16_t LagIndex = 0;

  private:
    RandomSource& random_;
    Clock& clock_;
};

}  // namespace normodoc
