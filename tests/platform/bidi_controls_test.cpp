// Outside text without its bidirectional controls: each of the twelve goes, and
// everything else, its neighbours among the code points, right-to-left letters and
// bytes that are no UTF-8 among them, stays byte for byte.
#include "platform/bidi_controls.h"

#include <gtest/gtest.h>

#include <string>

namespace normodoc {
namespace {

TEST(BidiControls, EachControlGoesAndTheLettersStayInTheirStoredOrder) {
    // U+202A LRE, U+202B RLE, U+202C PDF, U+202D LRO, U+202E RLO, U+2066 LRI,
    // U+2067 RLI, U+2068 FSI, U+2069 PDI, U+200E LRM, U+200F RLM, U+061C ALM.
    for (const char* control : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066",
                                "\u2067", "\u2068", "\u2069", "\u200E", "\u200F", "\u061C"}) {
        EXPECT_EQ(withoutBidiControls(std::string("а") + control + "б"), "аб") << control;
        EXPECT_EQ(withoutBidiControls(control), "") << control;
    }
    const std::pair<const char*, const char*> cases[] = {
        {"\u202EвонавИ", "вонавИ"},
        {"\u202EЦРБ/162\u202C", "ЦРБ/162"},
        {"\u2067\u202E\u200F\u200F1\u2069", "1"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(withoutBidiControls(text), shown) << text;
}

TEST(BidiControls, EverythingElseStaysByteForByte) {
    for (const char* text : {
             "Инструкция ЦРБ/162 от 26.04.1993, утв. Бердин Г.М. (п. 3; «АЛСН» — №5 ё Ё)",
             "Latin 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\t\n",
             // Arabic and Hebrew letters, Arabic-Indic digits, the Arabic semicolon.
             "مرحبا ٣ ؛ שלום",
             // The code points beside the controls, and other invisible ones.
             "\u061B\u061D\u200B\u200C\u200D\u2029\u202F\u2065\u206A\u2060\uFEFF\u00AD\u00A0",
             // Four-byte code points whose last bytes are those of a control.
             "\U0001202E\U00010E2E 😀",
             // No UTF-8: a control's bytes cut short, continuations alone, a lone lead
             // byte, an overlong slash.
             "\xE2\x80",
             "x\xE2\x80",
             "\x80\xAE",
             "\xD8",
             "\xD8x",
             "\xC0\xAF",
             "\xFF\xFE",
         }) {
        EXPECT_EQ(withoutBidiControls(text), text) << text;
    }
    // A control among bytes that are no UTF-8 still goes; they stay.
    EXPECT_EQ(withoutBidiControls("\x80\u202E\xE2\x80"), "\x80\xE2\x80");
}

}  // namespace
}  // namespace normodoc
