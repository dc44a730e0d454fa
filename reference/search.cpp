// The attribute search, the catalogue listings, list selection and the two modes of
// the search panel.
#include "window/main_window.h"

namespace normodoc {

void MainForm::Command1_Click() {}
void MainForm::InputText_KeyPress(int /*KeyAscii*/) {}
void MainForm::Option13_KeyPress(int /*KeyAscii*/) {}
void MainForm::ListDocuments() {}
void MainForm::BeginListing() {}
void MainForm::ClearSearch() {}
void MainForm::ListDoc_Click() {}
void MainForm::Option13_Click() {}
void MainForm::Option14_Click() {}

}  // namespace normodoc
