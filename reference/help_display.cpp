// Opening help topics: the lookup and the section menu name the file and the topic,
// then press F1 on the window's behalf.
#include "window/main_window.h"

namespace normodoc {

void MainForm::ShowHelpTopic() {
    setHelpFile("Alsn.hlp");
    OpenHelpAtContext();
}

void MainForm::OpenHelpAtContext() {
    setHelpContextId(HelpContext);
    pressHelpKey();
    HelpContext = 0;
    if (InputText.visible()) InputText.setText("");
}

void MainForm::pressHelpKey() {
    handleHelpKey();
}

void MainForm::handleHelpKey() {
    if (helpFile_.empty()) return;
    services_.help.showTopic(helpFile_, helpContextId_, helpAnchor_);
}

}  // namespace normodoc
