// The search panel: typed attributes, listings and the data control's buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "support/view_harness.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

using testing::typeText;
using testing::ViewHarness;

// The search panel in search mode, reached through the menu.
struct SearchView : ViewHarness {
    SearchView() {
        showActive();
        click("Option10");
        click("Option14");
    }
};

TEST(SearchView, TypedAttributeAndEnterShowTheListingAndAClickOpensTheLine) {
    SearchView v;
    auto* input = v.widget<QLineEdit>("InputText");
    ASSERT_TRUE(input->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), input);
    typeText(input, "ТЮРИН");
    QTest::keyClick(input, Qt::Key_Return);
    auto* list = v.widget<QListWidget>("ListDoc");
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->height(), 53);  // 800 twips
    EXPECT_TRUE(input->text().isEmpty());
    // The list covers the record rows and stays below the heading.
    EXPECT_EQ(list->geometry(), QRect(6, 122, 347, 53));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(3)).center());
    QApplication::processEvents();
    ASSERT_EQ(v.h.help.requests.size(), 1u);
    EXPECT_EQ(v.h.help.requests[0].context, 620);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(v.h.messages.shown.empty());
}

TEST(SearchView, ArrowKeyInAListingActsLikeAClick) {
    SearchView v;
    auto* input = v.widget<QLineEdit>("InputText");
    typeText(input, "26 АПРЕЛЯ 1993");
    QTest::keyClick(input, Qt::Key_Return);
    auto* list = v.widget<QListWidget>("ListDoc");
    ASSERT_EQ(list->count(), 2);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);  // onto the first line
    QApplication::processEvents();
    ASSERT_EQ(v.h.help.requests.size(), 1u);
    EXPECT_EQ(v.h.help.requests[0].context, 140);
}

// A listing line is one row, cut at the list's edge, its whole text in its tooltip:
// all lines of a 1200-twip and of a 400-twip listing are in view, without scrolling.
TEST(SearchView, ListingLinesAreOneRowEach) {
    struct Case {
        const char* attribute;
        int lines;
    };
    for (const Case c : {Case{"МИРОШКО", 6}, Case{"26 НОЯБРЯ 1994", 2}}) {
        SCOPED_TRACE(c.attribute);
        SearchView v;
        auto* input = v.widget<QLineEdit>("InputText");
        typeText(input, QString::fromUtf8(c.attribute));
        QTest::keyClick(input, Qt::Key_Return);
        auto* list = v.widget<QListWidget>("ListDoc");
        ASSERT_EQ(list->count(), c.lines);
        const QFontMetrics fm(list->font());
        bool someLineIsCut = false;
        for (int k = 0; k < list->count(); ++k) {
            QListWidgetItem* item = list->item(k);
            const QRect r = list->visualItemRect(item);
            EXPECT_EQ(r.height(), fm.lineSpacing()) << k;
            EXPECT_EQ(item->toolTip(), item->text()) << k;
            // Drawn 2 pixels in from either side.
            someLineIsCut |= fm.horizontalAdvance(item->text()) > r.width() - 4;
            EXPECT_LE(r.bottom(), list->viewport()->height() - 1) << k;
        }
        EXPECT_TRUE(someLineIsCut);  // the longest line does not fit the width
        QApplication::processEvents();
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    }
}

TEST(SearchView, NavigatorButtonsMoveTheRecord) {
    ViewHarness v;
    v.view.show();
    v.click("Option10");
    auto* num = dynamic_cast<LabelWidget*>(v.widget("NumLab"));
    EXPECT_EQ(num->text(), QString("ЦД/206"));
    QTest::mouseClick(v.widget<QPushButton>("Data1Next"), Qt::LeftButton);
    EXPECT_EQ(num->text(), QString("ЦТ/209"));
    QTest::mouseClick(v.widget<QPushButton>("Data1Last"), Qt::LeftButton);
    EXPECT_EQ(num->text(), QString("Т-21"));
    QTest::mouseClick(v.widget<QPushButton>("Data1Previous"), Qt::LeftButton);
    EXPECT_EQ(num->text(), QString("ЦТ/209"));
    QTest::mouseClick(v.widget<QPushButton>("Data1First"), Qt::LeftButton);
    EXPECT_EQ(num->text(), QString("ЦД/206"));
    // The search panel fills the inside of the picture box's border.
    EXPECT_EQ(v.widget("FindDoc")->mapTo(&v.view, QPoint(0, 0)), QPoint(273, 3 - 18));
}

}  // namespace
}  // namespace normodoc
