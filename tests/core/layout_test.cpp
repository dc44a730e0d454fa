// The window's design table and the control tree built from it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "support/fakes.h"
#include "support/twips.h"
#include "window/layout.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::pixelsFromTwips;

// Containment and stacking as designed: children listed topmost first.
std::string describeTree(const MainForm& form) {
    std::string out;
    // A lambda cannot call itself by name, so the recursion goes through this std::function,
    // captured by reference so that each level appends to the same string. A control prints as its
    // name, followed by its children in brackets if it has some.
    std::function<void(const Control&)> walk = [&](const Control& c) {
        out += c.name();
        if (!c.children().empty()) {
            out += "(";
            for (std::size_t i = 0; i < c.children().size(); ++i) {
                if (i) out += " ";
                walk(*c.children()[i]);
            }
            out += ")";
        }
    };
    bool first = true;
    for (const Control* c : form.controls()) {
        // The form's list is flat and holds nested controls too. Those are reached through their
        // parents in walk, so without this check they would be printed twice.
        if (c->parent() != nullptr) continue;
        if (!first) out += " ";
        first = false;
        walk(*c);
    }
    return out;
}

TEST(Layout, TreeHasTheDesignedContainmentAndStacking) {
    Harness h;
    // The tree below names 59 controls as well, so a control missing from one side shows up here
    // as a plain number.
    EXPECT_EQ(h.form.controls().size(), 59u);
    EXPECT_EQ(describeTree(h.form),
              "CheckDoc(Vopros Frame3(MiniHelp) "
              "Frame2(SumPrOtvet ColVopros ResumeOll Label4 Zagol2 Zagol1) VarOtvet "
              "Frame4(Razdel Option16 Option15) Frame1(Label1) Label5 Label2 Label3) "
              "Titul(TitulLab) Firma(FirmaLab) "
              "MenuDoc(Option12 Option11 Option10 Option9 Option8 Option7 Option6 Option5 "
              "Option4 Option3 Option2 Option1) "
              "Picture1(FindDoc(ListDoc Regine(Data1 Option14 Option13 InputText Command1) "
              "Title(TitleLab) TextLab TitleNumLab NumLab TitleTextLab ShefLab DateLab "
              "TitleShefLab TitleDateLab NameLab TitleNameLab))");
}

TEST(Layout, NamesAndTabIndicesAreUnique) {
    std::set<std::string_view> names;
    std::set<int> tabs;
    for (const ControlLayout& row : layoutTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // A negative tab index is exempt from the uniqueness check, so several rows may carry one.
        if (row.tabIndex >= 0) {
            EXPECT_TRUE(tabs.insert(row.tabIndex).second) << row.name;
        }
        // Fifteen twips make one pixel at 96 dots per inch, so a multiple of 15 puts the edge on a
        // whole pixel.
        EXPECT_EQ(row.left % 15, 0) << row.name;
        EXPECT_EQ(row.width % 15, 0) << row.name;
    }
}

TEST(Layout, CreationStateIsAsDesigned) {
    Harness h;
    for (const Control* c : h.form.controls()) {
        const bool hidden =
            c->name() == "FindDoc" || c->name() == "ListDoc" || c->name() == "InputText";
        // Only the control's own flag counts here: Regine is expected visible although its
        // container FindDoc is hidden.
        EXPECT_EQ(c->visible(), !hidden) << c->name();
        if (c->kind() == ControlKind::OptionButton) {
            EXPECT_FALSE(static_cast<const OptionButton*>(c)->value()) << c->name();
        }
    }
    // Razdel starts with its own name as text and, like VarOtvet, with no lines.
    EXPECT_EQ(h.form.Razdel.text(), "Razdel");
    EXPECT_TRUE(h.form.Razdel.items().empty());
    EXPECT_TRUE(h.form.VarOtvet.items().empty());
    EXPECT_EQ(pixelsFromTwips(h.form.width()), 632);
    EXPECT_EQ(pixelsFromTwips(h.form.height()), 453);
}

TEST(Layout, TextsKeepTheirBlanks) {
    Harness h;
    // The second word starts after 31 + 7 + 31 = 69 characters, so a trimmed or collapsed blank
    // breaks the comparison.
    const std::string b31(31, ' ');
    EXPECT_EQ(h.form.TitleLab.caption(),
              b31 + "СИСТЕМА" + b31 + "УСКОРЕННОГО   ПОИСКА   ДОКУМЕНТОВ");
    EXPECT_EQ(h.form.Label1.caption(),
              "СИСТЕМА   ИЗУЧЕНИЯ   ДОКУМЕНТОВ    И КОНТРОЛЯ   ИХ   ЗНАНИЯ");
    EXPECT_EQ(h.form.Option1.caption(), "  Общие документы ");
    EXPECT_EQ(h.form.Data1.caption(), " Просмотреть документы");
    for (const Control* c : h.form.MenuDoc.children()) {
        // Exactly two leading blanks are required: the first two characters are blanks and the
        // third is not.
        EXPECT_EQ(c->text().substr(0, 2), "  ") << c->name();
        EXPECT_NE(c->text()[2], ' ') << c->name();
    }
}

TEST(Layout, MenuAndPanelsMeetTheWindowEdges) {
    Harness h;
    auto& f = h.form;
    // The exit option ends 10 pixels above the window's bottom edge.
    EXPECT_EQ(pixelsFromTwips(f.MenuDoc.top() + f.Option11.top() + f.Option11.height()), 443);
    // Picture1's inside (within its one-pixel border) is what CheckDoc covers.
    EXPECT_EQ(pixelsFromTwips(f.Picture1.left()) + 1, 273);
    // The right inner edge is 273 + 357 = 630, two pixels short of the 632 pixel window width.
    EXPECT_EQ(pixelsFromTwips(f.Picture1.left() + f.Picture1.width()) - 1, 273 + 357);
}

}  // namespace
}  // namespace normodoc
