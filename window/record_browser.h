// The data control's reading: its open table and the record labels bound to the
// table's fields.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"
#include "window/controls.h"

namespace normodoc {

class RecordBrowser {
  public:
    // Both services must outlive the browser.
    RecordBrowser(Database& database, MessageBox& messages)
        : database_(database), messages_(messages) {}

    // A label that shows its field (layout().dataField) of the current record;
    // labels are read in the order bound.
    void bind(Label& label) { labels_.push_back(&label); }

    // Opens the data control's table again, its first record current, and shows it.
    // A table that does not open leaves the labels empty.
    void refresh(const DataControl& data);
    // The opening with the window: a file's table is opened at once, a server's only
    // at the first refresh, so that the window never waits for a server at start.
    void openWithWindow(const DataControl& data);

    // Whether a refresh or move is under way (it may wait on a server while the
    // window goes on).
    bool busy() const { return busy_; }

    // Moves to another record and shows it; a move that goes nowhere, or one while
    // no file's table is open, changes nothing (a server's is opened anew). A move that fails to
    // read keeps the record on display.
    void move(const DataControl& data, DataMove move);

  private:
    void showCurrent();
    // Shows a failure in the data control's message box. A file's same failure again
    // passes without a word; a server's failures are each a new attempt, and each is
    // told.
    void report(const DataControl& data, const std::string& failure);

    Database& database_;
    MessageBox& messages_;
    std::vector<Label*> labels_;
    std::unique_ptr<RecordCursor> records_;  // while the table is open
    std::set<std::string> reported_;
    bool busy_ = false;
};

}  // namespace normodoc
