// Question banks written by instructors in GIFT, the plain-text quiz format of Moodle:
// the subset this program can ask, read as Moodle reads it. A question has an
// optional title (::title::), a text, two to five answer lines in braces, and which
// of them are right: one "=" line, or "~%50%" weights (every positive weight marks a
// right line; weights never score). "#" after a line gives that line's feedback,
// "####" the question's, "$CATEGORY: topic" (or a Moodle category path, whose last
// part is the topic) the topic of the questions after it, "//" starts a comment
// line, "\" escapes ~ = # { } : \ and writes "\n" as a line break. A text may begin
// with Moodle's format marker: [plain] and [moodle] are plain text, [html] is shown
// as the text a browser shows, [markdown] is refused. UTF-8 with or without a byte
// order mark, CRLF or LF. The numbers are read the same in every locale. Anything
// outside the subset is an error with its line, never a guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace normodoc {

// The longest answer line, the shown " k. " included, that one row of the answer list
// shows of any typical regulation text at the design font (measured: 59 to 63, median
// 61). A longer line may take two rows, and the list then scrolls.
constexpr std::size_t kAnswerLineShown = 59;

struct BankQuestion {
    std::string title;  // empty when the question has none
    std::string text;
    std::vector<std::string> lines;         // 2 to 5
    std::vector<std::string> lineFeedback;  // one per line, empty where it has none
    std::int16_t correctCode = 0;           // digit k present when line k is right: 1, 3 -> 10300
    std::string feedback;                   // the question's; plain text, empty when none
    int line = 0;                           // where the question begins
};

struct TopicBank {
    std::string topic;
    std::vector<BankQuestion> questions;
};

struct BankMessage {
    int line = 0;  // 1-based; 0 for the file as a whole
    std::string text;
};

// A $CATEGORY line: the topic it names, and, when that is none of the list, the topic
// it nearly names.
struct NamedTopic {
    std::string name;  // the last part of the category path, as written
    int line = 0;
    bool known = false;      // one of the topics a bank may fill
    std::string nearly;      // otherwise the topic it nearly names, or empty
    std::string difference;  // how it differs from `near`, in Russian
};

struct BankReading {
    std::vector<TopicBank> topics;    // in the order the file names them first
    std::vector<BankMessage> errors;  // in line order
    std::vector<BankMessage> warnings;
    // Every $CATEGORY line, known or not, also after errors, and also in a file that
    // is not UTF-8 where the line can be read as Windows-1251 or UTF-16.
    std::vector<NamedTopic> named;
};

// Reads one bank file's bytes. `topics` are the topics a bank may fill; `builtIn` is
// the one no file may touch (not among `topics`).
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

}  // namespace normodoc
