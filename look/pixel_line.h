// The width of the design's lines on the screen, shared by the style and the drawn
// widgets.
#pragma once

#include <algorithm>
#include <cmath>

namespace normodoc {

// Device pixels of a line one pixel wide in the design, at a device pixel ratio: the
// whole part of the ratio and at least 1, so that every line is whole and all lines
// are alike (1 at 1.25 and 1.5, 2 at 2).
inline int devicePixelsPerLine(double ratio) {
    return std::max(1, static_cast<int>(std::floor(ratio + 1e-6)));
}

}  // namespace normodoc
