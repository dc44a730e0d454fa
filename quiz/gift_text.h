// The pieces of a GIFT bank that are read the same in every locale and on every
// system: the encoding, the weights, Moodle's grades and its text-format markers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace normodoc {

// The length of the UTF-8 sequence that starts at s[i], or 0 where none valid does.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

// Whether `s` is UTF-8 throughout.
bool isUtf8(std::string_view s);

// Windows-1251 (a Russian Windows's "ANSI", as Notepad saves) or UTF-16 text as
// UTF-8, so that a bank saved so can be told by its topic; a byte or unit that has no
// character gives U+FFFD.
std::string utf8FromWindows1251(std::string_view bytes);
std::string utf8FromUtf16(std::string_view bytes, bool bigEndian);

// Whether bytes that are not UTF-8 read as Cyrillic text in Windows-1251.
bool looksLikeWindows1251(std::string_view bytes);

// A weight as written between the two "%" of "~%50%": an optional minus, digits, and
// an optional point with more digits; the point is the only decimal separator, as in
// Moodle, whatever the locale. Nothing else is a number here: no blanks, no "+", no
// comma, exponent, hexadecimal, "nan" or "inf".
std::optional<double> parseWeight(std::string_view text);

// The grade of Moodle's list nearest to a weight in per cent, and whether Moodle's
// import takes the weight as that grade.
struct MoodleGrade {
    double percent;
    bool exact;
};
MoodleGrade nearestMoodleGrade(double percent);

// A weight as the user reads it: "33.33333", "-50", "12.5".
std::string weightText(double percent);

// Moodle's text formats, named by a marker at a text's start: "[html]" and the like.
enum class TextFormat { Moodle, Html, Plain, Markdown };

// Takes a leading format marker off `text` as Moodle does: a known name gives its
// format; no marker, or a name Moodle does not know, leaves the text whole and gives
// `fallback`.
TextFormat takeFormat(std::string& text, TextFormat fallback);

std::string_view formatName(TextFormat format);

}  // namespace normodoc
