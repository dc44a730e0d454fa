/*
 * Shows one record of a table in a set of labels. refresh() opens the table with the labels'
 * fields and move() steps through it; both display through showCurrent(), which pairs value i with
 * label i, so labels_ must keep the order used for opening.
 */
#include "reference/record_browser.h"

namespace normodoc {

void RecordBrowser::refresh(const DataControl& data) {
    // The old cursor goes first, so a failed open leaves no records and move() does nothing.
    records_.reset();
    std::vector<std::string> fields;
    for (const Label* label : labels_) fields.emplace_back(label->layout().dataField);
    OpenResult result = database_.open(std::string(data.layout().database),
                                       std::string(data.layout().recordSource), fields);
    records_ = result.takeCursor();
    if (records_ == nullptr) report(data, result.error());
    showCurrent();
}

void RecordBrowser::report(const DataControl& data, const std::string& failure) {
    // insert() tells whether the text is new: the same failure is shown once, however often
    // refresh() or move() meets it.
    if (!reported_.insert(failure).second) return;
    const std::string& caption = data.caption();
    const auto start = caption.find_first_not_of(' ');
    messages_.show(failure, start == std::string::npos ? caption : caption.substr(start),
                   MessageIcon::Warning);
}

void RecordBrowser::showCurrent() {
    const std::vector<std::string> values =
        records_ ? records_->values() : std::vector<std::string>{};
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        // Without a cursor values is empty, so the old captions are cleared.
        labels_[i]->setCaption(i < values.size() ? values[i] : std::string());
    }
}

void RecordBrowser::move(const DataControl& data, DataMove move) {
    if (records_ == nullptr) return;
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
    // A move that fails without an error text, as at either end, leaves the shown record alone.
    if (moved) {
        showCurrent();
    } else if (const std::string failure = records_->moveError(); !failure.empty()) {
        report(data, failure);
    }
}

}  // namespace normodoc
