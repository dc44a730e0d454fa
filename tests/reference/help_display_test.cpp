// Opening help topics and the help key.
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::HelpRequest;
using testing::loadedWindow;

// HelpContext is used up by the call: 140 goes into the request and the field drops to 0, while
// helpContextId() keeps 140 for the help key.
TEST(HelpDisplay, TopicFromTheSearchLeavesContextAndEmptiesTheVisibleBox) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.InputText.setVisible(true);
    f.InputText.setText("ЦРБ/162");
    f.HelpContext = 140;
    f.ShowHelpTopic();
    EXPECT_EQ(h->help.requests, (std::vector<HelpRequest>{{"Alsn.hlp", 140}}));
    EXPECT_EQ(f.HelpContext, 0);
    EXPECT_EQ(f.helpContextId(), 140);
    EXPECT_EQ(f.helpFile(), "Alsn.hlp");
    EXPECT_EQ(f.InputText.text(), "");
    // The user's F1 opens the same topic again.
    f.userHelpKey();
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"Alsn.hlp", 140}));
    // Both requests are equal, so back() alone could not show that the key made a second one; the
    // count does.
    EXPECT_EQ(h->help.requests.size(), 2u);
}

// Emptying depends on visibility: the topic opens just the same, but a hidden box is left alone.
TEST(HelpDisplay, HiddenBoxKeepsItsText) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.InputText.setText("162");  // hidden since creation
    f.HelpContext = 830;
    f.ShowHelpTopic();
    EXPECT_EQ(f.InputText.text(), "162");
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"Alsn.hlp", 830}));
}

TEST(HelpDisplay, HelpKeyOpensNothingBeforeAFileIsNamed) {
    auto h = loadedWindow();
    // A context id without a help file is not enough, whichever way the key is pressed.
    h->form.setHelpContextId(140);
    h->form.userHelpKey();
    h->form.pressHelpKey();
    EXPECT_TRUE(h->help.requests.empty());
}

}  // namespace
}  // namespace normodoc
