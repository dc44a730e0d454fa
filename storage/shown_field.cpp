#include "storage/shown_field.h"

namespace normodoc {

std::string shownField(std::string text) {
    int seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Each character begins with a byte that is not a continuation (10xxxxxx).
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (seen++ == kShownCharacters) {
            text.resize(at);
            text += "…";
            break;
        }
    }
    return text;
}

}  // namespace normodoc
