/*
 * Reads the table through a cursor and copies the current record into the bound labels. refresh()
 * replaces the cursor and move() steps it; both hold busy_ while they run, which MainForm checks
 * before it accepts input.
 */
#include "window/record_browser.h"

namespace normodoc {
namespace {

// Clears the flag on every way out, exceptions included. It keeps no count: an inner guard would
// clear the flag for an outer one, so move() calls refresh() before creating its own.
class Busy {
  public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }

  private:
    bool& flag_;
};

}  // namespace

void RecordBrowser::openWithWindow(const DataControl& data) {
    if (!database_.remote()) refresh(data);
}

void RecordBrowser::refresh(const DataControl& data) {
    Busy busy(busy_);
    records_.reset();
    std::vector<std::string> fields;
    // Fields go out in label order, which lets showCurrent() match values to labels by index.
    for (const Label* label : labels_) fields.emplace_back(label->layout().dataField);
    OpenResult result = database_.open(std::string(data.layout().database),
                                       std::string(data.layout().recordSource), fields);
    records_ = result.takeCursor();
    if (records_ == nullptr) report(data, result.error());
    // Runs after a failure too: without a cursor there are no values, and every label is emptied.
    showCurrent();
}

void RecordBrowser::report(const DataControl& data, const std::string& failure) {
    // insert() yields false for a text already reported, so a file's repeat stops here while a
    // server's goes on.
    if (!reported_.insert(failure).second && !database_.remote()) return;
    const std::string& caption = data.caption();
    const auto start = caption.find_first_not_of(' ');
    messages_.show(failure, start == std::string::npos ? caption : caption.substr(start),
                   MessageIcon::Warning);
}

void RecordBrowser::showCurrent() {
    const std::vector<std::string> values =
        records_ ? records_->values() : std::vector<std::string>{};
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setCaption(i < values.size() ? values[i] : std::string());
    }
}

void RecordBrowser::move(const DataControl& data, DataMove move) {
    if (records_ == nullptr) {
        // A server that could not be reached is tried again, from its first record
        // (its last for the move to the end).
        if (!database_.remote() || busy_) return;
        refresh(data);
        // The reopened table already shows its first record, so Next after a failed opening shows
        // record 1, not 2; only Last has further to go.
        if (records_ == nullptr || move != DataMove::Last) return;
    }
    Busy busy(busy_);
    bool moved = false;
    switch (move) {
        case DataMove::First:
            moved = records_->moveFirst();
            break;
        case DataMove::Previous:
            moved = records_->movePrevious();
            break;
        case DataMove::Next:
            moved = records_->moveNext();
            break;
        case DataMove::Last:
            moved = records_->moveLast();
            break;
    }
    if (moved) {
        // An empty moveError() means there was nowhere to go, which passes silently.
        showCurrent();
    } else if (const std::string failure = records_->moveError(); !failure.empty()) {
        report(data, failure);
    }
}

}  // namespace normodoc
