// The window's design table and the control tree built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "support/fakes.h"
#include "support/twips.h"
#include "window/layout.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::pixelsFromTwips;

// Containment and stacking as designed: children listed topmost first.
std::string describeTree(const MainForm& form) {
    // Builds the text depth first: a control's name, then its children in brackets with blanks
    // between them. A control without children gets no brackets, as in "Frame1(Label1)".
    std::string out;
    // A std::function, because the lambda has to call itself by name through the captured
    // reference.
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
        // The form's list holds nested controls too. They are written by their container's walk,
        // so without this skip they would appear a second time at the top level.
        if (c->parent() != nullptr) continue;
        if (!first) out += " ";
        first = false;
        walk(*c);
    }
    return out;
}

TEST(Layout, TreeHasTheDesignedContainmentAndStacking) {
    Harness h;
    // The count and the text complement each other: a control that names a parent which doesn't
    // list it is still counted, but is absent from the text.
    EXPECT_EQ(h.form.controls().size(), 59u);
    // Sibling order is part of the comparison, so swapping two children fails even when
    // containment is unchanged.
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

// Every control where it is created, in twips within its container, and its place in
// the tab order (-1: none).
struct DesignedPlace {
    std::string_view name;
    int left, top, width, height, tab;
};

// clang-format off
const DesignedPlace kPlaces[] = {
    {"Firma", 120, 180, 3825, 855, 26},
    {"FirmaLab", 90, 180, 3675, 585, 27},
    {"Titul", 120, 1350, 3825, 1305, 1},
    {"TitulLab", 30, 270, 3735, 915, 2},
    {"MenuDoc", 120, 3360, 3825, 3405, 3},
    {"Option1", 120, 300, 3375, 255, 4},
    {"Option2", 120, 540, 3345, 255, 5},
    {"Option3", 120, 780, 3405, 255, 6},
    {"Option4", 120, 1020, 3345, 255, 7},
    {"Option5", 120, 1260, 3585, 255, 8},
    {"Option6", 120, 1500, 3375, 225, 9},
    {"Option7", 120, 1740, 3255, 255, 10},
    {"Option8", 120, 1980, 3405, 255, 11},
    {"Option9", 120, 2220, 3615, 255, 12},
    {"Option10", 120, 2460, 3435, 285, 13},
    {"Option12", 120, 2730, 3645, 255, 29},
    {"Option11", 120, 3030, 3315, 255, 14},
    {"Picture1", 4080, 30, 5385, 6825, 0},
    {"CheckDoc", 4860, 510, 5385, 6855, 37},
    {"FindDoc", 0, -150, 5385, 7065, 15},
    {"Frame1", 120, 210, 5145, 735, 38},
    {"Label1", 150, 180, 4845, 495, 39},
    {"Frame4", 90, 990, 5205, 615, 40},
    {"Option15", 120, 150, 2055, 195, 41},
    {"Option16", 120, 360, 2025, 225, 42},
    {"Razdel", 2220, 210, 2895, 315, 43},
    {"Label5", 120, 1710, 3675, 435, 57},
    {"Label3", 3810, 1890, 1485, 255, 44},
    {"Vopros", 90, 2160, 5205, 480, 56},
    {"Label2", 780, 3540, 3525, 225, 45},
    {"VarOtvet", 150, 3840, 5145, 1005, 46},
    {"Frame2", 120, 5040, 2475, 1725, 47},
    {"Zagol1", 120, 330, 1605, 255, 49},
    {"ColVopros", 1860, 330, 525, 255, 53},
    {"Zagol2", 120, 720, 1635, 225, 50},
    {"SumPrOtvet", 1860, 720, 525, 285, 54},
    {"Label4", 120, 1080, 1635, 255, 51},
    {"ResumeOll", 150, 1320, 2265, 315, 52},
    {"Frame3", 2700, 5040, 2565, 1725, 48},
    {"MiniHelp", 90, 330, 2445, 1305, 55},
    {"Title", 150, 450, 5085, 855, 28},
    {"TitleLab", 90, 210, 4875, 555, 16},
    {"TitleNameLab", 360, 1440, 4815, 255, 17},
    {"NameLab", 150, 1710, 5085, 585, 18},
    {"ListDoc", 4380, 1380, 825, 225, 35},
    {"TitleNumLab", 1620, 2460, 2175, 255, 25},
    {"NumLab", 1380, 2730, 2625, 285, 24},
    {"TitleDateLab", 180, 3150, 2415, 285, 19},
    {"TitleShefLab", 2760, 3150, 2415, 285, 20},
    {"DateLab", 150, 3420, 2475, 285, 21},
    {"ShefLab", 2760, 3420, 2475, 285, 22},
    {"TitleTextLab", 690, 3810, 4155, 285, 23},
    {"TextLab", 180, 4080, 5055, 480, 36},
    {"Regine", 180, 5700, 5025, 1245, 30},
    {"Option13", 150, 300, 3675, 255, 33},
    {"Option14", 150, 540, 3795, 255, 34},
    {"Data1", 240, 870, 3255, 285, -1},
    {"InputText", 4170, 180, 795, 480, 32},
    {"Command1", 3570, 870, 1365, 285, 31},
};
// clang-format on

TEST(Layout, EveryControlIsCreatedInItsDesignedPlaceAndTabStop) {
    Harness h;
    // A set, so that a name repeated in kPlaces counts once and the size check at the end can't be
    // met by duplicates.
    std::set<std::string_view> placed;
    for (const DesignedPlace& p : kPlaces) {
        SCOPED_TRACE(std::string(p.name));
        placed.insert(p.name);
        const Control* c = h.form.find(p.name);
        // Fatal, since the control is dereferenced next.
        ASSERT_NE(c, nullptr);
        // Comparing tuples shows all four numbers of both sides in one failure, which tells a
        // moved control from a resized one.
        EXPECT_EQ(std::make_tuple(c->left(), c->top(), c->width(), c->height()),
                  std::make_tuple(p.left, p.top, p.width, p.height));
        // The table is kept in a local because the iterator found below must come from the same
        // object as the end() it is compared with.
        const auto rows = layoutTable();
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const ControlLayout& r) { return r.name == p.name; });
        ASSERT_NE(row, rows.end());
        // The tab index is read from the layout table, not from the created control; the position
        // above is read from the control.
        EXPECT_EQ(row->tabIndex, p.tab);
    }
    // Closes the gap the loop leaves: the loop proves that each listed name exists on the form,
    // and this fails when a control is added to the form without a line in kPlaces.
    EXPECT_EQ(placed.size(), h.form.controls().size());
}

TEST(Layout, NamesAndTabIndicesAreUnique) {
    std::set<std::string_view> names;
    std::set<int> tabs;
    for (const ControlLayout& row : layoutTable()) {
        // insert().second is false when the name is already in the set, so the second of two equal
        // rows is the one reported.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Rows with -1 have no tab stop and may share that value, so they stay out of the
        // uniqueness check.
        if (row.tabIndex >= 0) {
            EXPECT_TRUE(tabs.insert(row.tabIndex).second) << row.name;
        }
        // 15 twips make one pixel at 96 dots per inch (1440 / 96), so left edges and widths must
        // fall on whole pixels. Top and height are not checked here.
        EXPECT_EQ(row.left % 15, 0) << row.name;
        EXPECT_EQ(row.width % 15, 0) << row.name;
    }
}

TEST(Layout, CreationStateIsAsDesigned) {
    Harness h;
    for (const Control* c : h.form.controls()) {
        // Concerns each control's own flag, not whether it can be seen: TitleLab lies inside the
        // hidden FindDoc and is still expected to report visible. A new control that starts hidden
        // has to be added to this condition.
        const bool hidden =
            c->name() == "FindDoc" || c->name() == "ListDoc" || c->name() == "InputText";
        EXPECT_EQ(c->visible(), !hidden) << c->name();
        // The kind is tested first because the static_cast below has no check of its own.
        if (c->kind() == ControlKind::OptionButton) {
            EXPECT_FALSE(static_cast<const OptionButton*>(c)->value()) << c->name();
        }
    }
    // Before a topic is chosen the box shows its own control name as text, while its list is still
    // empty.
    EXPECT_EQ(h.form.Razdel.text(), "Razdel");
    EXPECT_TRUE(h.form.Razdel.items().empty());
    EXPECT_TRUE(h.form.VarOtvet.items().empty());
    EXPECT_EQ(pixelsFromTwips(h.form.width()), 632);
    EXPECT_EQ(pixelsFromTwips(h.form.height()), 453);
}

TEST(Layout, TextsKeepTheirBlanks) {
    Harness h;
    // The blanks are built by count, since a run of 31 in a literal is hard to check by eye. Whole
    // captions are compared, so trimming or collapsing blanks anywhere in them fails.
    const std::string b31(31, ' ');
    EXPECT_EQ(h.form.TitleLab.caption(),
              b31 + "СИСТЕМА" + b31 + "УСКОРЕННОГО   ПОИСКА   ДОКУМЕНТОВ");
    EXPECT_EQ(h.form.Label1.caption(),
              "СИСТЕМА   ИЗУЧЕНИЯ   ДОКУМЕНТОВ    И КОНТРОЛЯ   ИХ   ЗНАНИЯ");
    EXPECT_EQ(h.form.Option1.caption(), "  Общие документы ");
    EXPECT_EQ(h.form.Data1.caption(), " Просмотреть документы");
    for (const Control* c : h.form.MenuDoc.children()) {
        // Together the two checks demand exactly two leading blanks on each menu option. They look
        // at single bytes, which works for Cyrillic text in UTF-8 because no byte of a multi-byte
        // letter equals a blank.
        EXPECT_EQ(c->text().substr(0, 2), "  ") << c->name();
        EXPECT_NE(c->text()[2], ' ') << c->name();
    }
}

// A control's top counts from its container, so the edge of a nested control is a sum: 3360 + 3030
// + 255 = 6645 twips, or 443 pixels.
TEST(Layout, MenuAndPanelsMeetTheWindowEdges) {
    Harness h;
    auto& f = h.form;
    // The exit option ends 10 pixels above the window's bottom edge.
    EXPECT_EQ(pixelsFromTwips(f.MenuDoc.top() + f.Option11.top() + f.Option11.height()), 443);
    // Picture1's inside (within its one-pixel border) is what CheckDoc covers.
    EXPECT_EQ(pixelsFromTwips(f.Picture1.left()) + 1, 273);
    // The right edge is 4080 + 5385 = 9465 twips, pixel 631; less the border it is 630. The inside
    // is thus 357 pixels wide, two less than Picture1's own 359.
    EXPECT_EQ(pixelsFromTwips(f.Picture1.left() + f.Picture1.width()) - 1, 273 + 357);
}

}  // namespace
}  // namespace normodoc
