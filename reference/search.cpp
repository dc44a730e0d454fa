// The attribute search, the catalogue listings and the selection from a listing.
#include "reference/catalogue.h"
#include "window/main_window.h"

namespace normodoc {
namespace {

constexpr std::string_view kNotFoundTitle = "ОШИБКА";
constexpr std::string_view kNotFoundText =
    "Ни один документ не соответствует атрибуту в том виде, в каком он введён. "
    "Возможно, атрибут набран с ошибкой.\n\n"
    "Введите условный номер документа или только его номер (ЦРБ/162, 162), дату "
    "создания (26 АПРЕЛЯ 1993, 26.04.93), фамилию утвердившего (БЕРДИН) или тип "
    "документа (ИНСТРУКЦИЯ, ПРИКАЗ, УКАЗАНИЕ).";

}  // namespace

void MainForm::InputText_KeyPress(int KeyAscii) {
    if (KeyAscii != EnterKey) return;
    ListDocuments();
    // A lookup that opens a document returns with the flag still 1; without this reset the next
    // press of the button would go straight to the lookup.
    DirectLookup = 0;
}

void MainForm::Option13_KeyPress(int KeyAscii) {
    if (KeyAscii == EnterKey) Command1_Click();
}

// Runs in two passes told apart by DirectLookup: at 0 it tries the listings through ListDocuments,
// which sets 1 and calls back here for the document lookup when no listing matches.
void MainForm::Command1_Click() {
    if (DirectLookup == 0) {
        // The same sequence as Enter in the attribute box.
        ListDocuments();
        DirectLookup = 0;
        return;
    }
    HelpContext = 0;
    ListDoc.clear();
    TitleNameLab.setVisible(false);
    ListDoc.setVisible(false);

    const std::string attribute = InputText.text();
    // Tested before the lookup, so an attribute in either set never opens a document here, even if
    // it is also an alias.
    if (inRoutingSet1(attribute) || inRoutingSet2(attribute)) {
        // The listing step, never handing back to this lookup. The routing forms
        // without a listing of their own find nothing.
        if (!showListing()) showNotFound();
    } else if (const LookupDocument* doc = lookupDocument(NumLab.caption(), attribute)) {
        HelpContext = doc->helpContext;
        ShowHelpTopic();
        return;  // DirectLookup stays as it was
    } else {
        showNotFound();
    }
    DirectLookup = 0;
    InputText.setText("");
    if (InputText.visible()) setFocus(InputText);
}

void MainForm::showNotFound() {
    services_.messages.show(std::string(kNotFoundText), std::string(kNotFoundTitle),
                            MessageIcon::Stop);
    HelpContext = 0;
}

// Returns false before touching any control, so a failed attempt leaves the panel and the typed
// attribute as they were for the lookup.
bool MainForm::showListing() {
    const Listing* listing = findListing(InputText.text());
    if (listing == nullptr) return false;
    ListDoc.setHeight(listing->height);
    BeginListing();
    TitleNameLab.setCaption(listing->heading);
    for (std::string_view line : listing->lines) ListDoc.addItem(line);
    ClearSearch();
    return true;
}

void MainForm::ListDocuments() {
    if (showListing()) return;
    // Without the flag Command1_Click would call back here, and the two would recurse without end.
    DirectLookup = 1;
    Command1_Click();
}

void MainForm::BeginListing() {
    ListDoc.clear();
    ListDoc.setVisible(true);
    TitleNameLab.setVisible(true);
}

void MainForm::ClearSearch() {
    TextLab.setCaption(kSearchInstructions);
    InputText.setText("");
    // lookupDocument accepts a match on this number alone, so one left over could open its
    // document whatever is typed next.
    NumLab.setCaption("");
}

void MainForm::ListDoc_Click() {
    if (const auto number = recordNumberOfLine(ListDoc.currentText())) {
        NumLab.setCaption(*number);
        InputText.setText(*number);
    }
    Command1_Click();
    ClearSearch();
}

}  // namespace normodoc
