// The two modes of the search panel and the data control's record browsing.
#include "reference/catalogue.h"
#include "window/main_window.h"

namespace normodoc {

void MainForm::Option13_Click() {
    Data1.setVisible(true);
    InputText.setVisible(false);
    ListDoc.setVisible(false);
    ListDoc.clear();
    TitleTextLab.setTop(3810);
    TextLab.setTop(4080);
    TextLab.setHeight(1515);
    TitleNameLab.setCaption("Наименование документа");
    TitleTextLab.setCaption("Краткое содержание документа");
    TextLab.setCaption("");
    for (Label* label : {&TitleNameLab, &NameLab, &NumLab, &TitleNumLab, &TitleDateLab,
                         &TitleShefLab, &DateLab, &ShefLab}) {
        label->setVisible(true);
    }
    refreshData(Data1);
    DirectLookup = 1;
}

void MainForm::Option14_Click() {
    Data1.setVisible(false);
    InputText.setVisible(true);
    setFocus(InputText);
    TitleTextLab.setTop(3250);
    TextLab.setTop(3550);
    TextLab.setHeight(1945);
    TitleNameLab.setVisible(false);
    NameLab.setVisible(false);
    NumLab.setVisible(false);
    NumLab.setCaption("");
    for (Label* label : {&TitleNumLab, &TitleDateLab, &TitleShefLab, &DateLab, &ShefLab}) {
        label->setVisible(false);
    }
    TitleTextLab.setCaption("Методические указания");
    TextLab.setCaption(kSearchInstructions);
}

// ---- the data control

void MainForm::refreshData(DataControl& data) {
    records_.reset();
    std::vector<std::string> fields;
    for (const Label* label : boundLabels_) fields.emplace_back(label->layout().dataField);
    std::string error;
    records_ = services_.database.open(std::string(data.databaseName()),
                                       std::string(data.recordSource()), fields, error);
    if (records_ == nullptr && !databaseFailureReported_) {
        // Reported once; later refreshes try again without a word.
        databaseFailureReported_ = true;
        const std::string& caption = data.caption();
        const auto start = caption.find_first_not_of(' ');
        services_.messages.show(error, start == std::string::npos ? caption : caption.substr(start),
                                MessageIcon::Warning);
    }
    showCurrentRecord();
}

void MainForm::showCurrentRecord() {
    const std::vector<std::string> values =
        records_ ? records_->values() : std::vector<std::string>{};
    for (std::size_t i = 0; i < boundLabels_.size(); ++i) {
        boundLabels_[i]->setCaption(i < values.size() ? values[i] : std::string());
    }
}

void MainForm::userDataMove(DataControl& /*data*/, DataMove move) {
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
    if (moved) showCurrentRecord();
}

}  // namespace normodoc
