// libFuzzer target for the plain text of [html] texts: arbitrary bytes read as an HTML
// fragment. The text must be UTF-8, hold no NUL, and have no empty line at its start
// or end and never two in a row; never crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quiz/html_text.h"

namespace {

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        normodoc::htmlToPlainText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!isUtf8(text) || text.find('\0') != std::string::npos) std::abort();
    if (text.starts_with('\n') || text.ends_with('\n') ||
        text.find("\n\n\n") != std::string::npos) {
        std::abort();
    }
    return 0;
}
