/*
 * Judges the bank files one after another in sorted order and gathers the questions of those
 * without errors by topic. readBankSet passes a file through reading, the check of its titles
 * against earlier files and the size limit; a failure at a step leaves the whole file out. The
 * titles and counts carried from file to file make the result depend on the order, so sorting
 * comes first. The verdicts then tell which topics a file concerns and why a file was not read.
 */
#include "quiz/bank_set.h"

#include <algorithm>
#include <map>

#include "platform/bank_file.h"

namespace normodoc {
namespace {

// Changes ASCII letters only and so keeps the length: an offset found in the result fits the
// original name too, which notReadReason relies on.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// An error on `file` when its questions would take a topic past the draw's limit.
bool withinLimit(BankFileVerdict& file, std::map<std::string, std::size_t>& counts) {
    for (const TopicBank& bank : file.reading.topics) {
        const std::size_t before = counts[bank.topic];
        if (before + bank.questions.size() <= kMaxTopicQuestions) continue;
        // In range because `before` never exceeds the limit: with 32760 questions counted and 10
        // more in the file, index 7 is the first one past 32767.
        const BankQuestion& first = bank.questions[kMaxTopicQuestions - before];
        file.reading.errors.push_back(
            {first.line, "в разделе «" + bank.topic + "» с этим вопросом стало бы больше " +
                             std::to_string(kMaxTopicQuestions) +
                             " вопросов, а больше в одном разделе быть не может"});
        return false;
    }
    return true;
}

}  // namespace

bool BankFileVerdict::concerns(std::string_view topic) const {
    return std::any_of(reading.named.begin(), reading.named.end(), [&](const NamedTopic& n) {
        return (n.known && n.name == topic) || (!n.known && n.nearly == topic);
    });
}

bool BankFileVerdict::topicUntold() const {
    if (kind != BankNameKind::Bank || reading.errors.empty()) return false;
    return std::none_of(reading.named.begin(), reading.named.end(),
                        [](const NamedTopic& n) { return n.known || !n.nearly.empty(); });
}

const TopicBank* BankSet::topic(std::string_view name) const {
    const auto it = std::find_if(topics.begin(), topics.end(),
                                 [&](const TopicBank& t) { return t.topic == name; });
    // Points into `topics`, so it holds only as long as that vector is not changed.
    return it == topics.end() ? nullptr : &*it;
}

BankSet readBankSet(std::vector<BankFileText> files, std::span<const std::string_view> topics,
                    std::string_view builtIn) {
    sortBankFiles(files);
    BankSet set;
    TakenTitles titles;
    std::map<std::string, std::size_t> counts;
    for (BankFileText& file : files) {
        BankFileVerdict& v = set.files.emplace_back();
        v.name = file.name;
        v.kind = file.kind;
        if (file.kind != BankNameKind::Bank) continue;
        if (!file.error.empty()) {
            v.reading.errors.push_back({0, file.error});
            continue;
        }
        v.reading = readGiftBank(file.bytes, topics, builtIn);
        if (v.reading.errors.empty())
            v.reading.errors = checkTitlesAgainst(v.reading, v.name, titles);
        // Nothing has been merged up to here, so a refused file adds no question to a topic and
        // nothing to the counts.
        if (!v.reading.errors.empty() || !withinLimit(v, counts)) continue;
        for (TopicBank& bank : v.reading.topics) {
            counts[bank.topic] += bank.questions.size();
            auto it = std::find_if(set.topics.begin(), set.topics.end(),
                                   [&](const TopicBank& t) { return t.topic == bank.topic; });
            if (it == set.topics.end()) it = set.topics.insert(set.topics.end(), {bank.topic, {}});
            for (BankQuestion& q : bank.questions) it->questions.push_back(std::move(q));
            // The questions have been moved from, so the verdict keeps the topic's entry but no
            // questions; those are found in set.topics.
            bank.questions.clear();
        }
    }
    return set;
}

std::string notReadReason(const BankFileVerdict& file) {
    const std::string name(bankFileName(file.name));
    switch (file.kind) {
        case BankNameKind::Bank:
            return {};
        case BankNameKind::Hidden:
            return "имя начинается с точки: это скрытый файл (такие оставляет на флешке, например, "
                   "Mac), банком вопросов он не считается";
        case BankNameKind::NotGift:
            break;
    }
    const std::string low = lower(name);
    if (low.ends_with(".gift")) {
        return "расширение «" + name.substr(name.size() - 5) +
               "» написано не строчными буквами: читаются только файлы *.gift";
    }
    // Tested before ".txt", as "a.gift.txt" fits both tests: `at` is 1, so the reason quotes
    // ".txt" and proposes "a.gift".
    if (const std::size_t at = low.rfind(".gift."); at != std::string::npos) {
        return "после «.gift» стоит ещё «" + name.substr(at + 5) +
               "» (так сохраняет Блокнот): переименуйте файл в «" + name.substr(0, at + 5) + "»";
    }
    if (low.ends_with(".txt")) {
        return "имя кончается на «.txt», как у выгрузки из Moodle: переименуйте файл, чтобы имя "
               "кончалось на «.gift»";
    }
    return "имя не кончается на «.gift»: читаются только файлы *.gift";
}

}  // namespace normodoc
