// All the bank files at once, as both the window and the checker take them: one
// order, one verdict per file and the questions of each topic from the files taken.
// A file with an error is left out whole and the others count.
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "quiz/gift_bank.h"

namespace normodoc {

// The draw works on 16-bit question numbers, as the compiled-in bank's.
constexpr std::size_t kMaxTopicQuestions = 32767;

struct BankFileVerdict {
    std::string name;                        // as shown
    BankNameKind kind = BankNameKind::Bank;  // any other kind is not read
    // Errors include a file that could not be read (line 0), a title that an earlier
    // file gave in the same topic and a topic grown past kMaxTopicQuestions.
    BankReading reading;

    bool taken() const { return kind == BankNameKind::Bank && reading.errors.empty(); }
    // Whether the file names `topic`, or nearly names it.
    bool concerns(std::string_view topic) const;
    // A file with errors that names no topic, known or nearly: for every topic.
    bool topicUntold() const;
};

struct BankSet {
    std::vector<BankFileVerdict> files;  // in bank order (sortBankFiles)
    std::vector<TopicBank> topics;       // of the files taken, in the order first named

    const TopicBank* topic(std::string_view name) const;
};

BankSet readBankSet(std::vector<BankFileText> files, std::span<const std::string_view> topics,
                    std::string_view builtIn);

// Why a file of the folder is not read, for its name alone; empty for a bank's name.
std::string notReadReason(const BankFileVerdict& file);

}  // namespace normodoc
