// The answer key as the crews are taught it: for every question its right lines and
// the help topic and the place in it that explain it, written out here so that tests
// compare the program's own key with an independent statement of it.
#pragma once

#include <ostream>
#include <set>

namespace normodoc::testing {

// The right lines of every question, the topic that explains it and the anchor of
// its explanation in that topic.
struct KeyRow {
    int question;
    std::set<int> rightLines;
    int helpContext;
    const char* anchor;
};

// clang-format off
inline const KeyRow kKey[] = {
    {1, {1, 2, 3, 4, 5}, 30, "q1"},
    {2, {1, 3, 4}, 30, "q2"},
    {3, {2, 3, 5}, 30, "q3"},
    {4, {3, 5}, 30, "q4"},
    {5, {2, 3, 4}, 30, "q5"},
    {6, {3, 4}, 30, "q6"},
    {7, {3}, 30, "q7"},
    {8, {2, 3, 4, 5}, 40, "q8"},
    {9, {2, 4}, 50, "q9"},
    {10, {1, 2, 3, 4}, 60, "q10"},
    {11, {1, 2, 4}, 60, "q11"},
    {12, {2}, 60, "q12"},
    {13, {1, 3}, 60, "q13"},
    {14, {5}, 60, "q14"},
    {15, {5}, 60, "q15"},
    {16, {5}, 60, "q16"},
    {17, {1, 4}, 60, "q17"},
    {18, {1, 2, 3, 4}, 60, "q18"},
    {19, {3, 4}, 60, "q19"},
    {20, {3}, 70, "q20"},
    {21, {1, 2, 4}, 70, "q21"},
    {22, {2, 3, 4}, 70, "q22"},
    {23, {2, 5}, 70, "q23"},
    {24, {2, 3, 4}, 70, "q24"},
    {25, {1, 4, 5}, 70, "q25"},
    {26, {3, 4, 5}, 70, "q26"},
    {27, {3, 4, 5}, 70, "q27"},
    {28, {3, 4}, 70, "q28"},
    {29, {3, 4}, 70, "q29"},
    {30, {1, 2, 3, 4, 5}, 70, "q30"},
    {31, {1, 2, 3, 4, 5}, 70, "q31"},
    {32, {2, 4}, 70, "q32"},
    {33, {2, 3, 4}, 70, "q33"},
    {34, {3, 4}, 70, "q34"},
    {35, {1}, 70, "q35"},
    {36, {2, 3, 4}, 80, "q36"},
    {37, {3}, 230, "q37"},
    {38, {3}, 240, "q38"},
    {39, {2, 3, 4}, 260, "q39"},
};
// clang-format on

inline void PrintTo(const KeyRow& row, std::ostream* out) {
    *out << "question " << row.question;
}

// The row of question `question` (1 to 39).
inline const KeyRow& keyRow(int question) {
    return kKey[question - 1];
}

}  // namespace normodoc::testing
