// Test doubles for the platform services: they record what the window asked of them.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "window/main_window.h"

namespace normodoc::testing {

struct HelpRequest {
    std::string file;
    int context;
    friend bool operator==(const HelpRequest&, const HelpRequest&) = default;
};

class FakeHelp : public HelpViewer {
  public:
    void showTopic(const std::string& fileName, int context) override {
        requests.push_back({fileName, context});
    }
    std::vector<HelpRequest> requests;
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
    double width = 640 * 15, height = 480 * 15;
};

class FakeApp : public Application {
  public:
    void quit() override { ++quits; }
    int quits = 0;
};

// A window wired to fresh doubles.
struct Harness {
    FakeHelp help;
    FakeMessages messages;
    FakeRandom random;
    FakeClock clock;
    FakeScreen screen;
    FakeApp app;
    MainForm form{{help, messages, random, clock, screen, app}};
};

// A window after its load handler has run.
inline std::unique_ptr<Harness> loadedWindow() {
    auto h = std::make_unique<Harness>();
    h->form.Form_Load();
    return h;
}

}  // namespace normodoc::testing
