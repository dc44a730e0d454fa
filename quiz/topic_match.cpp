#include "quiz/topic_match.h"

#include <cstdint>
#include <vector>

#include "platform/bidi_controls.h"

namespace normodoc {
namespace {

// Code points of valid UTF-8; the bank reader has refused anything else before.
std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : (b & (0xFF >> (n + 1)));
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out += cp;
        i += n;
    }
    return out;
}

bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// A bidirectional control among them: the window never shows one, so that the name
// on the screen is the topic's own, and the difference is told by its code.
bool isInvisible(char32_t c) {
    return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF || c == 0xAD ||
           isBidiControl(c);
}

char32_t lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Ѐ..Џ, Ё among them
    return c;
}

char32_t withoutYo(char32_t c) {
    return c == 0x451 ? 0x435 : c == 0x401 ? 0x415 : c;
}

bool hasYo(const std::u32string& s) {
    return s.find(char32_t{0x451}) != std::u32string::npos ||
           s.find(char32_t{0x401}) != std::u32string::npos;
}

std::string hex(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "U+";
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        out += kDigits[(c >> shift) & 0xF];
    return out;
}

// The steps by which a written name is brought to a topic's form, each noted in
// `what` when it changed the written name.
struct Steps {
    std::u32string text;
    std::vector<std::string> what;
};

// An invisible character is dropped, or, with `invisibleAsBlank`, stands for the
// blank it took the place of.
Steps normalise(std::string_view s, bool invisibleAsBlank) {
    Steps out;
    std::u32string invisible, kept;
    bool nbsp = false, otherBlank = false;
    for (char32_t c : decode(s)) {
        if (isInvisible(c)) {
            if (invisible.find(c) == std::u32string::npos) invisible += c;
            if (invisibleAsBlank) kept += ' ';
        } else if (isBlank(c)) {
            (c == 0xA0 ? nbsp : otherBlank) |= c != ' ';
            kept += ' ';
        } else {
            kept += c;
        }
    }
    for (char32_t c : invisible) out.what.push_back("невидимый знак " + hex(c));
    if (nbsp) out.what.push_back("неразрывный пробел вместо обычного");
    if (otherBlank) out.what.push_back("особый пробел вместо обычного");
    bool blank = true;
    for (char32_t c : kept) {
        if (c == ' ' && blank) continue;
        blank = c == ' ';
        out.text += c;
    }
    if (!out.text.empty() && out.text.back() == ' ') out.text.pop_back();
    std::size_t blanks = 0;
    for (char32_t c : kept) blanks += c == ' ';
    std::size_t left = 0;
    for (char32_t c : out.text) left += c == ' ';
    if (blanks != left) out.what.push_back("лишние пробелы");
    return out;
}

}  // namespace

NearTopic nearTopic(std::string_view written, std::span<const std::string_view> topics) {
    for (bool invisibleAsBlank : {false, true}) {
        const Steps w = normalise(written, invisibleAsBlank);
        for (std::string_view topic : topics) {
            const Steps t = normalise(topic, false);
            if (w.text.size() != t.text.size()) continue;
            bool same = true, yo = false, letterCase = false;
            for (std::size_t i = 0; i < w.text.size() && same; ++i) {
                const char32_t a = w.text[i], b = t.text[i];
                if (a == b) continue;
                const char32_t a1 = withoutYo(a), b1 = withoutYo(b);
                yo |= (a1 != a) != (b1 != b);
                if (a1 == b1) continue;
                letterCase = true;
                same = lower(a1) == lower(b1);
            }
            if (!same) continue;
            std::vector<std::string> what = w.what;
            if (yo) what.push_back(hasYo(w.text) ? "буква «ё» вместо «е»" : "буква «е» вместо «ё»");
            if (letterCase) what.push_back("другие заглавные и строчные буквы");
            if (what.empty()) continue;  // the same name: not a nearly miss
            NearTopic nearly{std::string(topic), {}};
            for (const std::string& d : what) {
                nearly.difference += (nearly.difference.empty() ? "" : ", ") + d;
            }
            return nearly;
        }
    }
    return {};
}

}  // namespace normodoc
