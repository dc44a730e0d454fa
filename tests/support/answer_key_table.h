// The answer key as the crews are taught it: for every question its right lines and
// the help topic that explains it, written out here so that tests compare the
// program's own key with an independent statement of it.
#pragma once

#include <ostream>
#include <set>

namespace normodoc::testing {

// The right lines of every question and the topic that explains it.
struct KeyRow {
    int question;
    std::set<int> rightLines;
    int helpContext;
};

// clang-format off
inline const KeyRow kKey[] = {
    {1, {1, 2, 3, 4, 5}, 30},
    {2, {1, 3, 4}, 30},
    {3, {2, 3, 5}, 30},
    {4, {3, 5}, 30},
    {5, {2, 3, 4}, 30},
    {6, {3, 4}, 30},
    {7, {3}, 30},
    {8, {2, 3, 4, 5}, 40},
    {9, {2, 4}, 50},
    {10, {1, 2, 3, 4}, 60},
    {11, {1, 2, 4}, 60},
    {12, {2}, 60},
    {13, {1, 3}, 60},
    {14, {5}, 60},
    {15, {5}, 60},
    {16, {5}, 60},
    {17, {1, 4}, 60},
    {18, {1, 2, 3, 4}, 60},
    {19, {3, 4}, 60},
    {20, {3}, 70},
    {21, {1, 2, 4}, 70},
    {22, {2, 3, 4}, 70},
    {23, {2, 5}, 70},
    {24, {2, 3, 4}, 70},
    {25, {1, 4, 5}, 70},
    {26, {3, 4, 5}, 70},
    {27, {3, 4, 5}, 70},
    {28, {3, 4}, 70},
    {29, {3, 4}, 70},
    {30, {1, 2, 3, 4, 5}, 70},
    {31, {1, 2, 3, 4, 5}, 70},
    {32, {2, 4}, 70},
    {33, {2, 3, 4}, 70},
    {34, {3, 4}, 70},
    {35, {1}, 70},
    {36, {2, 3, 4}, 80},
    {37, {3}, 230},
    {38, {3}, 240},
    {39, {2, 3, 4}, 260},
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
