// Bidirectional formatting controls in text from outside the program (a file, a
// server). Shown, they reorder the letters around them, so that "\u202EвонавИ" reads
// as «Иванов» and a number as another; they have no look of their own. Wherever such
// text is shown they are taken out (look/plain_text.h): the letters then stand in the
// order they are stored, the order in which the user searches for them. A letter of a
// right-to-left script (Arabic, Hebrew) is no control: it stays, and is laid out right
// to left by its own direction. One list for the windows and the core alike.
#pragma once

namespace normodoc {

// The embeddings and overrides and their end (U+202A to U+202E: LRE, RLE, PDF, LRO,
// RLO), the isolates and their end (U+2066 to U+2069: LRI, RLI, FSI, PDI) and the marks
// (U+200E LRM, U+200F RLM, U+061C ALM): each mark is a letter of no width whose
// direction moves the digits and punctuation beside it, so it goes as well.
// Without branches, so that a long text is looked through several units at a time.
constexpr bool isBidiControl(char32_t c) {
    return (c - 0x202Au <= 0x202Eu - 0x202Au) | (c - 0x2066u <= 0x2069u - 0x2066u) |
           (c - 0x200Eu <= 0x200Fu - 0x200Eu) | (c == 0x061Cu);
}

}  // namespace normodoc
