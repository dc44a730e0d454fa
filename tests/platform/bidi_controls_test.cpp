// The bidirectional controls that outside text never shows: exactly the twelve, and
// no neighbour of theirs, invisible character or right-to-left letter.
#include "platform/bidi_controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace normodoc {
namespace {

TEST(BidiControls, AreTheTwelveAndNoOtherCodePoint) {
    // LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI; LRM, RLM, ALM.
    const std::set<char32_t> controls = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
                                         0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C};
    std::set<char32_t> found;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (isBidiControl(c)) found.insert(c);
    }
    EXPECT_EQ(found, controls);
    // What stays, by name, so that a widened range shows what it took: the code
    // points beside the controls, other invisible ones, right-to-left letters and
    // digits, and ordinary text.
    for (char32_t kept : {0x2029u, 0x202Fu, 0x2065u, 0x206Au, 0x200Bu, 0x200Cu, 0x200Du, 0x2060u,
                          0xFEFFu, 0x00ADu, 0x00A0u, 0x061Bu, 0x061Du, 0x0627u, 0x0663u, 0x05D0u,
                          0x0416u, 0x0451u, 0x0041u, 0x0031u, 0x002Fu, 0x1202Eu}) {
        EXPECT_FALSE(isBidiControl(kept)) << std::hex << std::uint32_t(kept);
    }
}

}  // namespace
}  // namespace normodoc
