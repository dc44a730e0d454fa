// Test doubles for the platform services: they record what the window asked of them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/services.h"
#include "support/twips.h"
#include "window/main_window.h"

namespace normodoc::testing {

struct HelpRequest {
    std::string file;
    int context;
    std::string anchor = {};
    friend bool operator==(const HelpRequest&, const HelpRequest&) = default;
};

inline void PrintTo(const HelpRequest& r, std::ostream* os) {
    *os << '{' << r.file << ", " << r.context << ", \"" << r.anchor << "\"}";
}

class FakeHelp : public HelpViewer {
  public:
    void showTopic(const std::string& fileName, int context, const std::string& anchor) override {
        requests.push_back({fileName, context, anchor});
    }
    void showText(const std::string& fileName, const std::string& title,
                  const std::string& text) override {
        pages.push_back({title, text});
        pageFiles.push_back(fileName);
    }
    std::vector<HelpRequest> requests;
    std::vector<std::pair<std::string, std::string>> pages;  // title, text
    std::vector<std::string> pageFiles;                      // the help file of each page
};

struct ShownMessage {
    std::string text, title;
    MessageIcon icon;
};

class FakeMessages : public MessageBox {
  public:
    void show(const std::string& text, const std::string& title, MessageIcon icon) override {
        shown.push_back({text, title, icon});
    }
    std::vector<ShownMessage> shown;
};

// Gives the queued values first, then a fixed sequence that covers [0, 1).
class FakeRandom : public RandomSource {
  public:
    void seedFromClock() override { ++clockSeeds; }
    void seed(double value) override { seeds.push_back(value); }
    float next() override {
        ++draws;
        if (!queued.empty()) {
            const float v = queued.front();
            queued.pop_front();
            return v;
        }
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f;
    }
    int clockSeeds = 0;
    std::vector<double> seeds;
    std::deque<float> queued;
    std::uint32_t state = 1;
    int draws = 0;
};

class FakeClock : public Clock {
  public:
    float secondsSinceMidnight() override { return now; }
    std::int32_t dateNumber() override { return date; }
    float now = 43200.0f;
    std::int32_t date = 20261222;
};

class FakeScreen : public Screen {
  public:
    double widthTwips() override { return width; }
    double heightTwips() override { return height; }
    double width = twipsFromPixels(640), height = twipsFromPixels(480);
};

class FakeApp : public Application {
  public:
    void quit() override { ++quits; }
    int quits = 0;
};

// A table in memory, as a list of records of named fields.
using FakeRecord = std::map<std::string, std::string>;

class FakeCursor : public RecordCursor {
  public:
    // `during`, when set, runs inside every move, as input that arrives while a
    // server is waited for.
    // `moves`, when set, counts the moves asked for.
    FakeCursor(const std::vector<FakeRecord>& rows, std::vector<std::string> fields,
               const std::function<void()>* during = nullptr, int* moves = nullptr)
        : rows_(rows), fields_(std::move(fields)), during_(during), moves_(moves) {}
    bool moveFirst() override { return moveTo(0); }
    bool movePrevious() override { return moveTo(at_ - 1); }
    bool moveNext() override { return moveTo(at_ + 1); }
    bool moveLast() override { return moveTo(static_cast<int>(rows_.size()) - 1); }
    std::vector<std::string> values() const override {
        std::vector<std::string> out;
        if (rows_.empty()) return out;
        for (const std::string& f : fields_) {
            auto it = rows_[at_].find(f);
            out.push_back(it == rows_[at_].end() ? std::string() : it->second);
        }
        return out;
    }

  private:
    bool moveTo(int i) {
        if (moves_) ++*moves_;
        if (during_ && *during_) (*during_)();
        if (i < 0 || i >= static_cast<int>(rows_.size()) || i == at_) return false;
        at_ = i;
        return true;
    }
    std::vector<FakeRecord> rows_;
    std::vector<std::string> fields_;
    const std::function<void()>* during_;
    int* moves_;
    int at_ = 0;
};

class FakeDatabase : public Database {
  public:
    OpenResult open(const std::string& fileName, const std::string& table,
                    const std::vector<std::string>& fields) override {
        ++opens;
        if (during) during();
        lastFile = fileName;
        lastTable = table;
        lastFields = fields;
        if (!failure.empty()) return OpenResult::failed(failure);
        return OpenResult::opened(std::make_unique<FakeCursor>(rows, fields, &during, &moves));
    }
    bool remote() const override { return isRemote; }
    std::vector<FakeRecord> rows = {
        {{"Number", "ЦД/206"},
         {"Name", "Инструкция по движению поездов"},
         {"MiniText", "Движение."},
         {"Boss", "Бердин Г.М."},
         {"Date", "02.10.1993"}},
        {{"Number", "ЦТ/209"}, {"Name", "Должностная инструкция"}, {"MiniText", "Бригада."}},
        {{"Number", "Т-21"},
         {"Name", "Инструкция Т-21"},
         {"MiniText", "Заречная."},
         {"Boss", "Цапков"},
         {"Date", "30.10.1996"}},
    };
    std::string failure;
    bool isRemote = false;
    // Runs inside every open and move (see FakeCursor).
    std::function<void()> during;
    int opens = 0;
    int moves = 0;  // of every cursor opened
    std::string lastFile, lastTable;
    std::vector<std::string> lastFields;
};

// Bank files in memory, handed out anew at every call; `reads` counts the calls.
class FakeBanks : public BankFiles {
  public:
    std::vector<BankFileText> readAll() override {
        ++reads;
        return files;
    }
    std::string folder() const override { return shownFolder; }
    std::vector<BankFileText> files;
    std::string shownFolder;
    int reads = 0;
};

// Fresh doubles of every service; `services` may put real ones in their place.
struct Doubles {
    FakeHelp help;
    FakeMessages messages;
    FakeRandom random;
    FakeClock clock;
    FakeScreen screen;
    FakeApp app;
    FakeDatabase database;
    FakeBanks banks;
    Services services(RandomSource* realRandom = nullptr, Database* realDatabase = nullptr) {
        return {help,   messages, realRandom ? *realRandom : random,       clock,
                screen, app,      realDatabase ? *realDatabase : database, &banks};
    }
};

// A window wired to fresh doubles.
struct Harness : Doubles {
    MainForm form{services()};
};

// A window after its load handler has run.
inline std::unique_ptr<Harness> loadedWindow() {
    auto h = std::make_unique<Harness>();
    h->form.Form_Load();
    return h;
}

}  // namespace normodoc::testing
