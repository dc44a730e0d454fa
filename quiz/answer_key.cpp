// The answer key: for each question, the correct answer code and the help context
// number of the topic of ALSN.hlp that explains it.
#include "quiz/answer_key.h"

#include <array>

namespace normodoc {
namespace {

// clang-format off
constexpr std::array<AnswerKeyRow, 39> kKey = {{
    {12345, 30},  // 1: lines 1, 2, 3, 4, 5
    {10340, 30},  // 2: lines 1, 3, 4
    {2305, 30},  // 3: lines 2, 3, 5
    {305, 30},  // 4: lines 3, 5
    {2340, 30},  // 5: lines 2, 3, 4
    {340, 30},  // 6: lines 3, 4
    {300, 30},  // 7: lines 3
    {2345, 40},  // 8: lines 2, 3, 4, 5
    {2040, 50},  // 9: lines 2, 4
    {12340, 60},  // 10: lines 1, 2, 3, 4
    {12040, 60},  // 11: lines 1, 2, 4
    {2000, 60},  // 12: lines 2
    {10300, 60},  // 13: lines 1, 3
    {5, 60},  // 14: lines 5
    {5, 60},  // 15: lines 5
    {5, 60},  // 16: lines 5
    {10040, 60},  // 17: lines 1, 4
    {12340, 60},  // 18: lines 1, 2, 3, 4
    {340, 60},  // 19: lines 3, 4
    {300, 70},  // 20: lines 3
    {12040, 70},  // 21: lines 1, 2, 4
    {2340, 70},  // 22: lines 2, 3, 4
    {2005, 70},  // 23: lines 2, 5
    {2340, 70},  // 24: lines 2, 3, 4
    {10045, 70},  // 25: lines 1, 4, 5
    {345, 70},  // 26: lines 3, 4, 5
    {345, 70},  // 27: lines 3, 4, 5
    {340, 70},  // 28: lines 3, 4
    {340, 70},  // 29: lines 3, 4
    {12345, 70},  // 30: lines 1, 2, 3, 4, 5
    {12345, 70},  // 31: lines 1, 2, 3, 4, 5
    {2040, 70},  // 32: lines 2, 4
    {2340, 70},  // 33: lines 2, 3, 4
    {340, 70},  // 34: lines 3, 4
    {10000, 70},  // 35: lines 1
    {2340, 80},  // 36: lines 2, 3, 4
    {300, 230},  // 37: lines 3
    {300, 240},  // 38: lines 3
    {2340, 260},  // 39: lines 2, 3, 4
}};
// clang-format on

}  // namespace

const AnswerKeyRow* findAnswerKeyRow(int question) {
    if (question < 1 || question > static_cast<int>(kKey.size())) return nullptr;
    return &kKey[static_cast<std::size_t>(question - 1)];
}

std::string explanationAnchor(int question) {
    return "q" + std::to_string(question);
}

}  // namespace normodoc
