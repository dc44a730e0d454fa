#include "reference/record_browser.h"

#include <string>

namespace normodoc {

void RecordBrowser::refresh(const DataControl& data) {
    records_.reset();
    std::vector<std::string> fields;
    for (const Label* label : labels_) fields.emplace_back(label->layout().dataField);
    OpenResult result = database_.open(std::string(data.layout().database),
                                       std::string(data.layout().recordSource), fields);
    records_ = result.takeCursor();
    if (records_ == nullptr && !failureReported_) {
        failureReported_ = true;
        const std::string& caption = data.caption();
        const auto start = caption.find_first_not_of(' ');
        messages_.show(result.error(), start == std::string::npos ? caption : caption.substr(start),
                       MessageIcon::Warning);
    }
    showCurrent();
}

void RecordBrowser::showCurrent() {
    const std::vector<std::string> values =
        records_ ? records_->values() : std::vector<std::string>{};
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setCaption(i < values.size() ? values[i] : std::string());
    }
}

void RecordBrowser::move(DataMove move) {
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
    if (moved) showCurrent();
}

}  // namespace normodoc
