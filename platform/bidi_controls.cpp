/*
 * Copies UTF-8 text one sequence at a time, leaving out those that decode to a bidirectional
 * control.
 */
#include "platform/bidi_controls.h"

namespace normodoc {

std::string withoutBidiControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    // The bounds test comes first, so a sequence cut short by the end is copied byte by byte.
    const auto follows = [&](std::size_t k) { return k < utf8.size() && (byte(k) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < utf8.size();) {
        // Every control takes two or three bytes; anything else is copied as it is.
        std::size_t length = 1;
        char32_t c = byte(i);
        if ((byte(i) & 0xE0) == 0xC0 && follows(i + 1)) {
            length = 2;
            c = (byte(i) & 0x1Fu) << 6 | (byte(i + 1) & 0x3Fu);
        } else if ((byte(i) & 0xF0) == 0xE0 && follows(i + 1) && follows(i + 2)) {
            length = 3;
            // E2 80 AE gives 0x2000 + 0 + 0x2E = 0x202E, so its three bytes are dropped together.
            c = (byte(i) & 0x0Fu) << 12 | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3Fu);
        }
        if (!isBidiControl(c)) out.append(utf8.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace normodoc
