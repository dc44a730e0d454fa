// Moodle's own GIFT files against what Moodle's own reader made of them (the .moodle
// files beside them): every file this program reads without an error is read by
// Moodle as the same questions with the same right answers; Moodle's export loads
// here unedited; the kinds of question that cannot be asked here are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bank_file.h"
#include "quiz/gift_bank.h"
#include "quiz/html_text.h"
#include "quiz/topics.h"
#include "support/bank_table.h"

namespace normodoc {
namespace {

const std::string kDir = NORMODOC_BANK_TABLE "/../moodle/";

struct MoodleText {
    std::string format, text;
};

struct MoodleQuestion {
    std::string qtype, name, error;
    bool gradesRefused = false;
    MoodleText text, feedback;
    std::vector<double> fractions;
    std::vector<MoodleText> answers, answerFeedback;
};

std::string unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<MoodleQuestion> readMoodle(const std::string& path) {
    std::vector<MoodleQuestion> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = testing::tabFields(line);
        if (f.empty() || line[0] == '#') continue;
        if (f[0] == "question") out.emplace_back();
        if (out.empty()) continue;
        MoodleQuestion& q = out.back();
        auto field = [&](std::size_t i) { return i < f.size() ? unescaped(f[i]) : std::string(); };
        if (f[0] == "qtype") q.qtype = field(1);
        if (f[0] == "name") q.name = field(1);
        if (f[0] == "error") q.error = field(1);
        if (f[0] == "grades") q.gradesRefused = field(1) == "refused";
        if (f[0] == "text") q.text = {field(1), field(2)};
        if (f[0] == "generalfeedback") q.feedback = {field(1), field(2)};
        if (f[0] == "answer") {
            // Not stod: it reads a decimal comma in a Russian locale.
            const std::string number = field(1);
            double fraction = 0;
            std::from_chars(number.data(), number.data() + number.size(), fraction);
            q.fractions.push_back(fraction);
            q.answers.push_back({field(2), field(3)});
            q.answerFeedback.push_back({field(4), field(5)});
        }
    }
    return out;
}

// What a reader sees of a Moodle text, blanks and line ends as one blank: the file's
// line ends are blanks here and line breaks in Moodle's auto-format.
std::string seen(const MoodleText& t) {
    const std::string text = t.format == "html" ? htmlToPlainText(t.text) : t.text;
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string seen(const std::string& ours) {
    return seen(MoodleText{"plain", ours});
}

// A file's bytes, by a UTF-8 path on every system.
std::string bytesOf(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(readBankFile(path, path, kMaxBankFileSize, bytes), "");
    return bytes;
}

BankReading readOurs(const std::string& name) {
    std::string text = bytesOf(kDir + name + ".gift");
    // Moodle's examples name no category; a bank here must.
    if (text.find("$CATEGORY:") == std::string::npos) {
        const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        text.insert(bom, "$CATEGORY: Колесные пары\n\n");
    }
    return readGiftBank(text, kBankTopics, kBuiltInTopic);
}

std::vector<std::string> allFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(kDir)) {
        if (e.path().extension() == ".gift") names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void expectSame(const BankQuestion& ours, const MoodleQuestion& m) {
    ASSERT_EQ(m.qtype, "multichoice");
    if (!ours.title.empty()) {
        EXPECT_EQ(ours.title, m.name);
    }
    EXPECT_EQ(seen(ours.text), seen(m.text));
    EXPECT_EQ(seen(ours.feedback), seen(m.feedback));
    ASSERT_EQ(ours.lines.size(), m.answers.size());
    int code = 0, place = 10000;
    for (std::size_t k = 0; k < ours.lines.size(); ++k, place /= 10) {
        EXPECT_EQ(seen(ours.lines[k]), seen(m.answers[k])) << k;
        EXPECT_EQ(seen(ours.lineFeedback[k]), seen(m.answerFeedback[k])) << k;
        if (m.fractions[k] > 0) code += static_cast<int>(k + 1) * place;
    }
    EXPECT_EQ(ours.correctCode, code);
}

TEST(MoodleOracle, WhatIsReadHereMoodleReadsAsTheSameQuestions) {
    int read = 0;
    for (const std::string& name : allFiles()) {
        SCOPED_TRACE(name);
        const BankReading ours = readOurs(name);
        if (!ours.errors.empty()) continue;
        ++read;
        const std::vector<MoodleQuestion> moodle = readMoodle(kDir + name + ".moodle");
        std::vector<const BankQuestion*> flat;
        for (const TopicBank& t : ours.topics) {
            for (const BankQuestion& q : t.questions) flat.push_back(&q);
        }
        ASSERT_EQ(flat.size(), moodle.size());
        for (std::size_t i = 0; i < flat.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(moodle[i].error, "");
            expectSame(*flat[i], moodle[i]);
            // The checker warns of exactly the weights that stop Moodle's import.
            const bool warned =
                std::any_of(ours.warnings.begin(), ours.warnings.end(), [&](const BankMessage& w) {
                    return w.line >= flat[i]->line &&
                           (i + 1 == flat.size() || w.line < flat[i + 1]->line) &&
                           w.text.find("Moodle не примет") != std::string::npos;
                });
            EXPECT_EQ(warned, moodle[i].gradesRefused);
        }
    }
    EXPECT_GT(read, 0);
}

TEST(MoodleOracle, ExportLoadsUneditedAndOtherKindsAreRefused) {
    for (const char* name :
         {"export_wheelsets", "multiple_answers", "multiple_answers_docs", "answer_formats",
          "bom_crlf", "ours_sample", "ours_wheels", "ours_brakes_export_form"}) {
        const BankReading r = readOurs(name);
        EXPECT_TRUE(r.errors.empty())
            << name << ": " << r.errors.front().line << ": " << r.errors.front().text;
    }
    for (const char* name : {"true_false", "short_answer", "numerical", "matching", "essay",
                             "description", "missing_word", "weight_double_minus", "splitting",
                             "multiple_choice", "escaped_characters", "cr_only"}) {
        EXPECT_FALSE(readOurs(name).errors.empty()) << name;
    }
}

// The copies of this program's own banks that went through Moodle are the banks as
// they are now.
TEST(MoodleOracle, CopiesOfOurBanksAreCurrent) {
    EXPECT_EQ(bytesOf(kDir + "ours_sample.gift"), bytesOf(NORMODOC_SAMPLE_BANK));
    EXPECT_EQ(bytesOf(kDir + "ours_wheels.gift"),
              bytesOf(NORMODOC_BANK_TABLE "/banks/01 колёса.gift"));
    EXPECT_EQ(bytesOf(kDir + "ours_brakes_export_form.gift"),
              bytesOf(NORMODOC_BANK_TABLE "/banks/08 тормоза.gift"));
}

}  // namespace
}  // namespace normodoc
