// Services the window's handlers call on the platform. The core sees only these
// interfaces; the program plugs in the Qt implementations, tests plug in doubles.
#pragma once

#include <cstdint>
#include <string>

namespace normodoc {

// Shows a numbered topic of a help file in a window of its own and returns at once.
// Missing files and topics are reported by the viewer itself, never to the caller.
class HelpViewer {
  public:
    virtual ~HelpViewer() = default;
    // fileName is the bare name the program gives ("Alsn.hlp", "ALSN.hlp").
    virtual void showTopic(const std::string& fileName, int context) = 0;
};

enum class MessageIcon { Information, Stop };

// A modal message box with one OK button; returns when the user has closed it.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& text, const std::string& title, MessageIcon icon) = 0;
};

// Uniform pseudo-random values in [0, 1).
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    virtual void seed(double value) = 0;
    virtual float next() = 0;
};

// The local time of day and date.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since midnight, with the clock's resolution.
    virtual float secondsSinceMidnight() = 0;
    // Today as the number yyyymmdd.
    virtual std::int32_t dateNumber() = 0;
};

// The screen the window is centred on, in twips.
class Screen {
  public:
    virtual ~Screen() = default;
    virtual double widthTwips() = 0;
    virtual double heightTwips() = 0;
};

// Ends the program at once.
class Application {
  public:
    virtual ~Application() = default;
    virtual void quit() = 0;
};

// Everything the window needs from the platform; the references must outlive it.
struct Services {
    HelpViewer& help;
    MessageBox& messages;
    RandomSource& random;
    Clock& clock;
    Screen& screen;
    Application& app;
};

}  // namespace normodoc
