// Start-up and the section menu.
#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/twips.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::HelpRequest;
using testing::loadedWindow;
using testing::pixelsFromTwips;
using testing::twipsFromPixels;

// The screen is 9600 x 7200 twips, so a centred left of 60 means a width of 9480 twips and a top
// of 202.5 means a height of 6795. That top is half a twip past a whole number: integer division
// or rounding to whole twips would give 202 or 203 and fail here.
TEST(Startup, CentresWithExactHalving) {
    Harness h;  // 640 x 480 pixels at 15 twips per pixel
    h.form.Form_Load();
    EXPECT_DOUBLE_EQ(h.form.left(), 60.0);
    EXPECT_DOUBLE_EQ(h.form.top(), 202.5);
}

TEST(Startup, HidesAndPlacesPanelsAndSetsState) {
    auto h = loadedWindow();
    auto& f = h->form;
    EXPECT_FALSE(f.CheckDoc.visible());
    EXPECT_FALSE(f.FindDoc.visible());
    // Comparing tuples checks the whole placement in one go. The top is negative, so the panel
    // starts above the window's client area: -18 + 471 = 453 pixels, which is the 6795 twips of
    // window height that the centring test implies.
    EXPECT_EQ(std::make_tuple(f.CheckDoc.left(), f.CheckDoc.top(), f.CheckDoc.width(),
                              f.CheckDoc.height()),
              std::make_tuple(twipsFromPixels(273), twipsFromPixels(-18), twipsFromPixels(357),
                              twipsFromPixels(471)));
    EXPECT_EQ(
        std::make_tuple(f.FindDoc.left(), f.FindDoc.top(), f.FindDoc.width(), f.FindDoc.height()),
        std::make_tuple(0, twipsFromPixels(-18), twipsFromPixels(359), twipsFromPixels(471)));
    // Both panels end exactly at the window's bottom edge.
    EXPECT_EQ(pixelsFromTwips(f.CheckDoc.top() + f.CheckDoc.height()), 453);
    // These placements are plain twips; at 15 twips per pixel they are whole pixels too, for
    // example 90 is 6 and 1785 is 119.
    EXPECT_EQ(
        std::make_tuple(f.ListDoc.left(), f.ListDoc.top(), f.ListDoc.width(), f.ListDoc.height()),
        std::make_tuple(90, 1830, 5205, 1785));
    EXPECT_EQ(std::make_tuple(f.InputText.left(), f.InputText.top(), f.InputText.width(),
                              f.InputText.height()),
              std::make_tuple(90, 870, 3345, 285));
    EXPECT_EQ(f.TextLab.width(), 5055);

    EXPECT_EQ(f.DirectLookup, 0);
    EXPECT_EQ(f.StudyMode, 0);
    EXPECT_EQ(f.TestMode, 0);
    EXPECT_EQ(f.CorrectCount, 0);
    // The question range starts out as 1 to 39, the same numbers the text tests walk through in
    // the question bank.
    EXPECT_EQ(f.LowQuestion, 1);
    EXPECT_EQ(f.HighQuestion, 39);
    EXPECT_EQ(f.HelpContext, 0);
    EXPECT_EQ(f.helpContextId(), 0);
    EXPECT_TRUE(f.helpFile().empty());
    // Loading seeds the generator from the clock exactly once; the fake counts the calls, so a
    // second seeding would show as 2.
    EXPECT_EQ(h->random.clockSeeds, 1);
    // The three leading blanks belong to the text. The byte check below guards the look-alike
    // letter: Cyrillic Е is D0 95 in UTF-8, where a Latin E would be the single byte 45. The hex
    // escape ends before the N because N is not a hex digit.
    EXPECT_EQ(f.AnswerInstructions,
              "   При ответе необходимо выбрать, по Вашему мнению, правильный вариант. Если "
              "таких ответов несколько, то отметить все пункты и нажать клавишу 'ЕNTER'");
    // The Е of ЕNTER is Cyrillic, the rest Latin.
    EXPECT_NE(f.AnswerInstructions.find("\xD0\x95NTER"), std::string::npos);
    // The cast is unchecked, so it holds only while MenuDoc has nothing but option buttons as
    // children. With none selected at load, the first choice of a section is a real change and
    // raises its Click.
    for (const Control* c : f.MenuDoc.children()) {
        EXPECT_FALSE(static_cast<const OptionButton*>(c)->value()) << c->name();
    }
}

TEST(Startup, FillsTheTopicListWithoutChoosingALine) {
    auto h = loadedWindow();
    EXPECT_EQ(h->form.Razdel.items(),
              (std::vector<std::string>{"Выбор темы ", "Правила техн. эксплуатации",
                                        "Инструкция по движ.поездов", "Инструкция по сигнализации",
                                        "Колесные пары", "Автоматические тормоза", "АЛСН и УКБМ",
                                        "ЭПК и автостоп", "Должностные инструкции"}));
    // An index of -1 means no line is chosen, although the list already has its prompt line at the
    // top. The text still reads as the control's own name, so filling the list must not copy an
    // item into it.
    EXPECT_EQ(h->form.Razdel.listIndex(), -1);
    EXPECT_EQ(h->form.Razdel.text(), "Razdel");
}

TEST(SectionMenu, SignallingSectionHidesPanelsAndOpensTopic10) {
    auto h = loadedWindow();
    auto& f = h->form;
    // A panel is opened first so that the hiding has something to act on; right after loading both
    // are hidden and the checks would pass without it.
    f.userSelect(f.Option12);
    ASSERT_TRUE(f.CheckDoc.visible());
    f.userSelect(f.Option7);
    EXPECT_FALSE(f.CheckDoc.visible());
    EXPECT_FALSE(f.FindDoc.visible());
    EXPECT_EQ(h->help.requests, (std::vector<HelpRequest>{{"Alsn.hlp", 10}}));
    // The HelpContext field and helpContextId() are separate values: opening the topic sets the
    // second to 10 and leaves the first at 0.
    EXPECT_EQ(f.HelpContext, 0);
    EXPECT_EQ(f.helpContextId(), 10);
    // A click on the selected button raises nothing; the next selection does.
    f.userSelect(f.Option7);
    EXPECT_EQ(h->help.requests.size(), 1u);
    // Selecting another button of the group clears Option7, so choosing it again is a change once
    // more and sends the second request.
    f.userSelect(f.Option12);
    f.userSelect(f.Option7);
    EXPECT_EQ(h->help.requests.size(), 2u);
}

TEST(SectionMenu, PanelButtonsShowTheirPanelAndSelectTheModeButton) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option12);
    EXPECT_TRUE(f.CheckDoc.visible());
    EXPECT_FALSE(f.FindDoc.visible());
    // Showing the panel also selects its first mode button and moves the focus there, so one menu
    // choice sets three things.
    EXPECT_TRUE(f.Option15.value());
    EXPECT_FALSE(f.Option16.value());
    EXPECT_EQ(f.focus(), &f.Option15);

    f.userSelect(f.Option10);
    EXPECT_FALSE(f.CheckDoc.visible());
    EXPECT_TRUE(f.FindDoc.visible());
    // Option13 becomes selected while Option10 stays so, which shows that the panel's buttons and
    // the menu's form separate groups.
    EXPECT_TRUE(f.Option13.value());
    EXPECT_EQ(f.focus(), &f.Option13);
    // The menu group keeps one selected button.
    EXPECT_TRUE(f.Option10.value());
    EXPECT_FALSE(f.Option12.value());
}

TEST(SectionMenu, PanelsKeepTheirContentsWhileHidden) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option12);
    // The values are set directly, with leading blanks that any trimming would lose. The path then
    // goes through the other panel and the help section before coming back, so clearing on either
    // hide or show would be caught.
    f.Vopros.setText("  вопрос");
    f.ColVopros.setCaption("3");
    f.userSelect(f.Option10);
    f.userSelect(f.Option7);
    f.userSelect(f.Option12);
    EXPECT_EQ(f.Vopros.text(), "  вопрос");
    EXPECT_EQ(f.ColVopros.caption(), "3");
}

TEST(SectionMenu, ExitEndsTheProgram) {
    auto h = loadedWindow();
    h->form.userSelect(h->form.Option7);  // with the viewer open
    // The fake application only counts the request to quit, so the test goes on and can check that
    // it came exactly once.
    h->form.userSelect(h->form.Option11);
    EXPECT_EQ(h->app.quits, 1);
}

// The eight sections without content leave the panels and all state as they were
// and say why in an information box.
class EmptySection : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(EmptySection, ChangesNothingAndSaysSo) {
    auto h = loadedWindow();
    auto& f = h->form;
    // Opening a panel puts one panel on show and the focus on its mode button, so a section that
    // hid panels or moved the focus would differ from the snapshot.
    f.userSelect(f.Option12);
    // Non-zero values make a reset to the starting state visible; with zeros it would go
    // unnoticed.
    f.StudyMode = 1;
    f.QuestionIndex = 2;
    f.HelpContext = 0;
    // make_tuple copies the values, so the snapshot does not follow later changes. It has to be
    // taken after the set-up and before the section is selected.
    const auto before = std::make_tuple(f.StudyMode, f.TestMode, f.CorrectCount, f.QuestionIndex,
                                        f.DirectLookup, f.HelpContext, f.helpContextId(),
                                        f.CheckDoc.visible(), f.FindDoc.visible(), f.focus());
    auto* button = static_cast<OptionButton*>(f.find(GetParam().first));
    f.userSelect(*button);
    EXPECT_EQ(std::make_tuple(f.StudyMode, f.TestMode, f.CorrectCount, f.QuestionIndex,
                              f.DirectLookup, f.HelpContext, f.helpContextId(),
                              f.CheckDoc.visible(), f.FindDoc.visible(), f.focus()),
              before);
    EXPECT_TRUE(h->help.requests.empty());
    // This must be an ASSERT: it ends the test before shown[0] is read from an empty list.
    ASSERT_EQ(h->messages.shown.size(), 1u);
    EXPECT_EQ(h->messages.shown[0].title, "Нормодок");
    EXPECT_EQ(h->messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(h->messages.shown[0].text, std::string("Документы раздела «") + GetParam().second +
                                             "» не входят в эту редакцию программы.");
}

// Option7, Option10, Option11 and Option12 are absent because they open something or quit. The
// last argument names each case after its button, as in
// Sections/EmptySection.ChangesNothingAndSaysSo/Option5; such names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sections, EmptySection,
                         ::testing::Values(std::pair{"Option1", "Общие документы"},
                                           std::pair{"Option2", "Правила технической эксплуатации"},
                                           std::pair{"Option3", "Инструкция по движению поездов"},
                                           std::pair{"Option4", "Инструкция по сигнализации"},
                                           std::pair{"Option5", "Колесные пары"},
                                           std::pair{"Option6", "Автоматические тормоза"},
                                           std::pair{"Option8", "ЭПК и автостопы"},
                                           std::pair{"Option9", "Прочие документы"}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(Focus, MovingOntoAnUnselectedOptionSelectsItAndRunsItsClick) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.setFocus(f.Option7);
    EXPECT_TRUE(f.Option7.value());
    EXPECT_EQ(h->help.requests.size(), 1u);
    // Onto the selected button: focus only.
    f.setFocus(f.Option7);
    EXPECT_EQ(h->help.requests.size(), 1u);
    // Without selecting: never a Click.
    f.focusWithoutSelecting(f.Option8);
    EXPECT_EQ(f.focus(), &f.Option8);
    EXPECT_FALSE(f.Option8.value());
    // A Click on Option8 would have raised its information box, so an empty message list proves
    // that none ran.
    EXPECT_TRUE(h->messages.shown.empty());
}

// Asks the form about each control and event and compares the answers with a full list, so both a
// lost handler and an extra one fail. Form_Load is not called here: the routing must be in place
// without it. A new handler for one of these three events needs its pair added below.
TEST(Events, ReachTheHandlersOfTheirControls) {
    Harness h;
    auto& f = h.form;
    std::set<std::pair<std::string, Event>> routed;
    for (const Control* c : f.controls()) {
        for (Event e : {Event::Click, Event::KeyPress, Event::MouseDown}) {
            if (f.handles(*c, e)) routed.insert({c->name(), e});
        }
    }
    std::set<std::pair<std::string, Event>> expected = {
        {"Option15", Event::Click},     {"Option16", Event::Click},
        {"Razdel", Event::Click},       {"VarOtvet", Event::KeyPress},
        {"VarOtvet", Event::MouseDown}, {"Option13", Event::Click},
        {"Option13", Event::KeyPress},  {"Option14", Event::Click},
        {"InputText", Event::KeyPress}, {"Command1", Event::Click},
        {"ListDoc", Event::Click}};
    // Twelve menu buttons join the eleven pairs above, making 23 in all.
    for (int i = 1; i <= 12; ++i) expected.insert({"Option" + std::to_string(i), Event::Click});
    EXPECT_EQ(routed, expected);
}

}  // namespace
}  // namespace normodoc
