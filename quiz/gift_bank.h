// Question banks written by instructors in GIFT, the plain-text quiz format: the
// subset this program can ask. A question has an optional title (::title::), a text,
// one to five answer lines in braces, and which of them are right: one "=" line, or
// "~%50%" weights (every positive weight marks a right line; weights never score).
// "####" gives the explanation, "$CATEGORY: topic" the topic of the questions after
// it, "//" starts a comment line, "\" escapes ~ = # { } : \ and writes "\n" as a line
// break. UTF-8 with or without a byte order mark, CRLF or LF. Anything outside the
// subset is an error with its line, never a guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace normodoc {

// The longest answer line, the shown " k. " included, that one row of the answer list
// shows of any typical regulation text at the design font (measured: 59 to 63, median
// 61). A longer line may take two rows, and the list then scrolls.
constexpr std::size_t kAnswerLineShown = 59;

struct BankQuestion {
    std::string title;  // empty when the question has none
    std::string text;
    std::vector<std::string> lines;  // 1 to 5
    std::int16_t correctCode = 0;    // digit k present when line k is right: 1, 3 -> 10300
    std::string feedback;            // plain text; empty when none
    int line = 0;                    // where the question begins
};

struct TopicBank {
    std::string topic;
    std::vector<BankQuestion> questions;
};

struct BankMessage {
    int line = 0;  // 1-based; 0 for the file as a whole
    std::string text;
};

struct BankReading {
    std::vector<TopicBank> topics;    // in the order the file names them first
    std::vector<BankMessage> errors;  // in line order
    std::vector<BankMessage> warnings;
    // Every topic a $CATEGORY line names, known or not, also after errors.
    std::vector<std::string> namedTopics;
};

// Reads one bank file's bytes. `topics` are the topics a bank may fill; `builtIn` is
// the one no file may touch.
BankReading readGiftBank(std::string_view bytes, std::span<const std::string_view> topics,
                         std::string_view builtIn);

// The titles that the questions of files already taken in give, by topic, with the
// file and line of each. A title names one question of a topic, whichever file it is in.
struct TitleTaken {
    std::string file;
    int line = 0;
};
using TakenTitles = std::map<std::string, std::map<std::string, TitleTaken>>;

// Errors for the titles of a file read without errors that `taken` holds already for
// the same topic; with none, the file's titles are added to `taken`.
std::vector<BankMessage> checkTitlesAgainst(const BankReading& reading, const std::string& file,
                                            TakenTitles& taken);

// One topic's bank gathered from every bank file, in the files' order.
struct TopicLoad {
    bool found = false;  // some file names the topic
    TopicBank bank;
    // For the user, in Russian: the files that belong to the topic, or might (unread,
    // or failed before naming any topic), and are left out for their errors, each
    // with its first error's line and what is wrong; empty when there are none.
    std::string problems;
};
TopicLoad loadTopic(const std::vector<BankFileText>& files, std::string_view topic,
                    std::span<const std::string_view> topics, std::string_view builtIn);

}  // namespace normodoc
