// The compiled-in answer key, one row per question number 1..39.
#pragma once

#include <cstdint>
#include <string>

namespace normodoc {

struct AnswerKeyRow {
    std::int16_t correctCode;  // digit k present when line k is right: 1, 3, 4 -> 10340
    std::int16_t helpContext;  // topic of ALSN.hlp explaining the question
};

// The row of this question, or null outside 1..39.
const AnswerKeyRow* findAnswerKeyRow(int question);

// Where the explanation of a question begins in its topic: the anchor "q" and the
// number ("q4"), which the help file's explanation topics give each question.
std::string explanationAnchor(int question);

}  // namespace normodoc
