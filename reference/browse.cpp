// The two modes of the search panel and the data control's record browsing.
#include "reference/catalogue.h"
#include "window/main_window.h"

namespace normodoc {

// Turns the panel to browsing records. It shares its labels with Option14_Click(), so a position
// or visibility changed in one has to be set in the other as well.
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
    // Comes after the fixed captions, so that a label the browser fills ends up with the record's
    // text, or empty when the database does not open.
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
    browser_.refresh(data);
}

void MainForm::userDataMove(DataControl& data, DataMove move) {
    // A move is dropped while the form takes no input; refreshData() has no such test, so
    // Option13_Click() loads regardless.
    if (!acceptsInput()) return;
    browser_.move(data, move);
}

}  // namespace normodoc
