// Services the window's handlers call on the platform. The core sees only these
// interfaces; the program plugs in the Qt implementations, tests plug in doubles.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace normodoc {

// Shows a numbered topic of a help file in a window of its own and returns at once.
// Missing files and topics are reported by the viewer itself, never to the caller.
class HelpViewer {
  public:
    virtual ~HelpViewer() = default;
    // fileName is the bare name the program gives ("Alsn.hlp", "ALSN.hlp"). A
    // non-empty anchor names a place in the topic (the explanation of one question):
    // the topic opens scrolled to it, with the part it begins marked. A topic without
    // that place opens at its top, as it does for an empty anchor.
    virtual void showTopic(const std::string& fileName, int context, const std::string& anchor) = 0;
    // A page of its own with `title` and `text` shown as plain text, never as markup,
    // in the viewer of the help file fileName: its contents, index and search stand
    // beside the page, and are empty when the file cannot be read.
    virtual void showText(const std::string& fileName, const std::string& title,
                          const std::string& text) = 0;
};

enum class MessageIcon { Information, Warning, Stop };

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

// A read-only cursor over one table, in the table's own order. Each move either
// moves and returns true, or returns false and stays where it was: because there was
// nowhere to go, or because reading failed (then moveError() says why).
class RecordCursor {
  public:
    virtual ~RecordCursor() = default;
    virtual bool moveFirst() = 0;
    virtual bool movePrevious() = 0;
    virtual bool moveNext() = 0;
    virtual bool moveLast() = 0;
    // Why the last move failed, for the user, naming the file or the server and its
    // database; empty when it moved or simply had nowhere to go.
    virtual std::string moveError() const { return {}; }
    // The current record's fields, in the order asked for at opening, as text for
    // display; empty while the table has no record. A field longer than the labels
    // could ever show is given as its start with a mark that it goes on (the engines'
    // bound, storage/shown_field.h), so that its size never holds up a move.
    virtual std::vector<std::string> values() const = 0;
};

// What opening a table gives: its cursor, or a reason for the user why it did not open.
class OpenResult {
  public:
    // `cursor` must not be null.
    static OpenResult opened(std::unique_ptr<RecordCursor> cursor) {
        return OpenResult(std::move(cursor));
    }
    static OpenResult failed(std::string reason) { return OpenResult(std::move(reason)); }

    bool ok() const { return outcome_.index() == 0; }
    // Hands the cursor over; null after a failure, or once it has been taken.
    std::unique_ptr<RecordCursor> takeCursor() {
        return ok() ? std::move(std::get<0>(outcome_)) : nullptr;
    }
    // Empty when the table opened.
    std::string error() const { return ok() ? std::string() : std::get<1>(outcome_); }

  private:
    explicit OpenResult(std::variant<std::unique_ptr<RecordCursor>, std::string> outcome)
        : outcome_(std::move(outcome)) {}
    std::variant<std::unique_ptr<RecordCursor>, std::string> outcome_;
};

// Waiting on the network without freezing the window. One request to a server (a
// log-in, a record) is marked from begin() to end() and may wait several times in
// between. While a request waits, the window keeps painting and shows that it
// waits, other input is ignored, and the user can abandon the wait (Escape).
class NetworkWait {
  public:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Outcome { Ready, TimedOut, Abandoned };
    enum class Direction { Read, Write };

    virtual ~NetworkWait() = default;
    // `what` says, for the user, what the request waits for; shown if it lasts.
    virtual void begin(const std::string& what) = 0;
    virtual void end() = 0;
    // Until the socket can be read or written. Once a request has been abandoned,
    // every later wait of it is abandoned at once.
    virtual Outcome socket(int fd, Direction direction, Deadline deadline) = 0;
    // Until done() holds; it is asked every millisecond or so.
    virtual Outcome until(const std::function<bool()>& done, Deadline deadline) = 0;
};

// The database engine behind the data control.
class Database {
  public:
    virtual ~Database() = default;
    // A server rather than a file: reaching it may take seconds, so it is opened when
    // browsing starts rather than with the window, and every failure is news (each
    // move or refresh after one connects anew).
    virtual bool remote() const { return false; }
    // Opens `table` of the database file with the bare name `fileName` for reading,
    // with the first record current. Never creates or changes a file, and never waits
    // long on a file that another program holds: that is a failure with its reason.
    virtual OpenResult open(const std::string& fileName, const std::string& table,
                            const std::vector<std::string>& fields) = 0;
};

// Which entries of the bank folder are banks, by name alone.
enum class BankNameKind {
    Bank,     // *.gift (on Windows any letter case of it)
    Hidden,   // begins with a dot, as the files a Mac leaves on a stick: never a bank
    NotGift,  // any other name, such as Notepad's "kp.gift.txt"
};

// One entry of the bank folder: a bank file's bytes or why it was not read; or, for
// an entry whose name is no bank's, only its name and kind.
struct BankFileText {
    std::string name;  // as shown to the user
    std::string bytes;
    std::string error;  // empty when read
    BankNameKind kind = BankNameKind::Bank;
};

// The question bank files, read anew on every call. Entries of other names are
// listed, unread, so that the user can be told why they do not count.
class BankFiles {
  public:
    virtual ~BankFiles() = default;
    virtual std::vector<BankFileText> readAll() = 0;
    // Where bank files go, as shown to the user; empty when unknown.
    virtual std::string folder() const { return {}; }
    // Why the last readAll() read nothing at all (a server that failed), as the box
    // tells it; empty when it read.
    virtual std::string failure() const { return {}; }
    // Where the last readAll() took the banks from when that is not folder(), for a
    // topic without questions; empty otherwise.
    virtual std::string source() const { return {}; }
};

// Everything the window needs from the platform; the references must outlive it.
struct Services {
    HelpViewer& help;
    MessageBox& messages;
    RandomSource& random;
    Clock& clock;
    Screen& screen;
    Application& app;
    Database& database;
    // Null: no topic but the built-in one has questions.
    BankFiles* banks = nullptr;
};

}  // namespace normodoc
