// libFuzzer target for the question bank reader: arbitrary bytes read as a bank file.
// The reader must give questions that the window can ask (two to five lines, each
// with its feedback slot, a right line among them) or errors with lines inside the file; never
// crash or hang.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quiz/gift_bank.h"
#include "quiz/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const normodoc::BankReading r =
        normodoc::readGiftBank(bytes, normodoc::kBankTopics, normodoc::kBuiltInTopic);
    const long lines = 1 + static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
    for (const normodoc::BankMessage& e : r.errors) {
        if (e.line < 1 || e.line > lines || e.text.empty()) std::abort();
    }
    for (const normodoc::TopicBank& bank : r.topics) {
        if (bank.topic == normodoc::kBuiltInTopic) std::abort();
        for (const normodoc::BankQuestion& q : bank.questions) {
            if (q.lines.size() < 2 || q.lines.size() > 5 ||
                q.lineFeedback.size() != q.lines.size() || q.correctCode <= 0 || q.text.empty()) {
                std::abort();
            }
        }
    }
    return 0;
}
