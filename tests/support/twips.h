// Twips and pixels at the design scale.
#pragma once

#include <cmath>

namespace normodoc::testing {

// Twips for whole pixels.
constexpr int twipsFromPixels(int pixels) {
    return pixels * 15;
}

// Whole pixels for twips, 15 twips to the pixel, halves rounded away from zero.
inline int pixelsFromTwips(double twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

}  // namespace normodoc::testing
