// The compiled-in question bank. Question numbers are 1 to 39; line k of a
// question stands at list position k - 1.
#pragma once

#include <array>
#include <string_view>

namespace normodoc {

struct Question {
    std::string_view text;
    std::array<std::string_view, 5> lines;
};

// The question with this number, or null outside 1..39.
const Question* findQuestion(int number);

}  // namespace normodoc
