/*
 * Decodes and checks the raw material of a question bank: bytes into UTF-8, weight strings into
 * numbers and grades, and a leading format marker into an enum value. The two converters build
 * their output through one encoder, while validation rests on a single sequence decoder that the
 * whole-string check steps through. Weights go from text to a double, from there to the nearest
 * listed grade, and back to text for display, with digits handled by hand so that no locale takes
 * part. The functions keep no state between calls, and just the marker reader changes its
 * argument.
 */
#include "quiz/gift_text.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace normodoc {
namespace {

// Does not check `cp`: callers must pass a code point up to 0x10FFFF that is no surrogate, which
// is why the UTF-16 reader replaces unpaired ones first.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Windows-1251 from 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order.
constexpr std::array<char16_t, 64> kHigh1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Moodle's grades in per cent, as its import lists them (the negatives too).
constexpr std::array<double, 21> kMoodleGrades = {
    100, 90, 83.33333, 80,       75,       70,   66.66667, 60, 50, 40, 33.33333,
    30,  25, 20,       16.66667, 14.28571, 12.5, 11.11111, 10, 5,  0};

}  // namespace

// `i` must be below s.size(), as the first byte is read unchecked.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    unsigned min;
    if (b < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for a length of 2, 3 or 4.
    unsigned cp = b & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // `min` rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8SequenceLength(s, i);
        // Stopping at 0 also keeps the loop from standing still. An empty string counts as UTF-8.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8FromWindows1251(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else if (b >= 0xC0) {
            // The letters are contiguous in both encodings, so an offset is enough: 0xFF gives
            // 0x44F, я.
            appendUtf8(out, 0x410 + (b - 0xC0));
        } else {
            appendUtf8(out, kHigh1251[b - 0x80]);
        }
    }
    return out;
}

std::string utf8FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // An odd last byte forms no unit and is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate uses up one unit only, so the unit after it is still read for
        // itself.
        appendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : char32_t{u});
    }
    return out;
}

bool looksLikeWindows1251(std::string_view bytes) {
    // Russian text in Windows-1251: most high bytes are the letters А to я, Ё and ё.
    std::size_t high = 0, letters = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) continue;
        ++high;
        letters += b >= 0xC0 || b == 0xA8 || b == 0xB8;
    }
    // At least nine in ten high bytes must be letters, compared in integers; pure ASCII gives
    // false.
    return high > 0 && letters * 10 >= high * 9;
}

std::optional<double> parseWeight(std::string_view text) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    double value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
    }
    // Leading zeros count towards the three digits, so "050" is read and "0050" is not.
    if (digits == 0 || digits > 3) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        std::size_t decimals = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals) {
            value += (text[i] - '0') * scale;
            scale /= 10;
        }
        if (decimals == 0) return std::nullopt;
    }
    // Anything left over, such as a blank or a second point, refuses the whole weight.
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

MoodleGrade nearestMoodleGrade(double percent) {
    const double size = std::fabs(percent);
    double best = kMoodleGrades[0];
    for (double g : kMoodleGrades) {
        // The strict comparison keeps the earlier, larger grade on a tie: 95 gives 100, not 90.
        if (std::fabs(size - g) < std::fabs(size - best)) best = g;
    }
    // Moodle's import takes a fraction (per cent / 100) as a grade of its list when
    // it is nearer to it than 0.00001.
    const bool exact = std::fabs(size - best) / 100 < 0.00001;
    return {percent < 0 ? -best : best, exact};
}

std::string weightText(double percent) {
    // By hand: printf's decimal separator follows the locale.
    const long long scaled = std::llround(std::fabs(percent) * 100000);
    std::string s = std::to_string(scaled / 100000);
    std::string decimals = std::to_string(scaled % 100000);
    // Restores the zeros that to_string loses: 5.05 leaves 5000, padded to "05000" and then
    // trimmed to "05".
    decimals.insert(0, 5 - decimals.size(), '0');
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    if (!decimals.empty()) s += "." + decimals;
    // A tiny negative that rounds to zero is shown as "0", without a minus.
    return (percent < 0 && scaled != 0 ? "-" : "") + s;
}

TextFormat takeFormat(std::string& text, TextFormat fallback) {
    if (!text.starts_with('[')) return fallback;
    const std::size_t end = text.find(']');
    if (end == std::string::npos) return fallback;
    // The view points into `text`, so it must not be used after the erase below.
    const std::string_view name = std::string_view(text).substr(1, end - 1);
    TextFormat format;
    if (name == "moodle") {
        format = TextFormat::Moodle;
    } else if (name == "html") {
        format = TextFormat::Html;
    } else if (name == "plain") {
        format = TextFormat::Plain;
    } else if (name == "markdown") {
        format = TextFormat::Markdown;
    } else {
        // A text that merely begins with brackets, such as "[1] ...", keeps them.
        return fallback;
    }
    text.erase(0, end + 1);
    return format;
}

std::string_view formatName(TextFormat format) {
    switch (format) {
        case TextFormat::Moodle:
            return "moodle";
        case TextFormat::Html:
            return "html";
        case TextFormat::Plain:
            return "plain";
        case TextFormat::Markdown:
            return "markdown";
    }
    return {};
}

}  // namespace normodoc
