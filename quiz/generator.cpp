#include "quiz/generator.h"

#include <cmath>
#include <string>

namespace normodoc {

void QuestionGenerator::mix(double x) {
    MixIndex = static_cast<std::int16_t>((MixIndex + 1) % GeneratorSize);
    LagIndex = static_cast<std::int16_t>((LagIndex + 1) % GeneratorSize);
    const double s = GeneratorTable[MixIndex] + GeneratorTable[LagIndex] + x;
    double fraction = s - std::floor(s);
    // A sum a hair below a whole number rounds its fraction up to 1; it belongs to 0.
    if (fraction >= 1.0) fraction = 0.0;
    GeneratorTable[MixIndex] = fraction;
}

void QuestionGenerator::seed() {
    for (int i = 1; i < GeneratorSize; ++i) {
        GeneratorTable[i] = clock_.secondsSinceMidnight() * static_cast<float>(i);
    }
    MixIndex = GeneratorSize / 2;
    LagIndex = GeneratorSize / 3;
    if (MixIndex == LagIndex) ++MixIndex;

    // The seed value: date and second of the start, yyyymmddsssss, so that starts
    // in the same second of different days differ.
    const double seedValue = static_cast<double>(clock_.dateNumber()) * 100000.0 +
                             std::floor(static_cast<double>(clock_.secondsSinceMidnight()));
    const std::string seedText = std::to_string(static_cast<long long>(seedValue));
    for (unsigned char c : seedText) {
        mix(clock_.secondsSinceMidnight() * static_cast<float>(c));
    }
    // The new seed: the generator's output scaled by a whole number from the seed
    // value, plus the value itself, so that it carries the date and time also when
    // the clock reads whole seconds and the products above are whole numbers.
    const double g = std::fmod(seedValue, 2147483647.0);
    random_.seed(GeneratorTable[MixIndex] * g + seedValue);

    constexpr int kStirSteps = 46;  // GeneratorSize x 2.7, rounded
    for (int i = 0; i < kStirSteps; ++i) mix(random_.next());
}

void QuestionGenerator::draw(std::array<std::int16_t, 6>& list, std::int16_t low,
                             std::int16_t high) {
    // A full list has no position left to fill.
    if (list[0] < 0 || list[0] >= static_cast<std::int16_t>(list.size() - 1)) return;
    const int c = ++list[0];
    const int range = high - low + 1;
    do {
        mix(random_.next());
        const double r = GeneratorTable[MixIndex];
        list[c] = static_cast<std::int16_t>(std::floor(r * range) + low);
        for (int j = 1; j < c; ++j) {
            if (list[c] == list[j]) list[c] = 0;
        }
    } while (list[c] == 0);
}

}  // namespace normodoc
