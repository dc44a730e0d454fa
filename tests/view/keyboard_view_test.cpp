// The keyboard as a user meets it: Tab through every control, arrows in option
// groups, Enter (also the keypad's) on the button and wherever Return acts, typed
// letters in the lists, the topic box, and closing the window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/qt_services.h"
#include "support/view_harness.h"
#include "view/conversions.h"

namespace normodoc {
namespace {

using testing::typeText;
using testing::ViewHarness;

// The control the real keyboard focus is in, by name.
QString focusName(const MainView& view) {
    const Control* c = view.controlFor(QApplication::focusWidget());
    return c ? toQString(c->name()) : QStringLiteral("<none>");
}

QStringList walk(ViewHarness& v, Qt::KeyboardModifiers modifiers, int steps) {
    QStringList seen;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        seen << focusName(v.view);
    }
    return seen;
}

const QStringList kMenu = {"Option1", "Option2", "Option3", "Option4",  "Option5", "Option6",
                           "Option7", "Option8", "Option9", "Option10", "Option11"};

struct TabCase {
    const char* state;
    QStringList order;  // once round, in the Tab column's order
};

class TabWalk : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabWalk, TabAndShiftTabVisitEveryControlInTheTabColumnsOrder) {
    const TabCase& c = GetParam();
    ViewHarness v;
    v.showActive();
    const QString state = c.state;
    if (state == "testing") v.click("Option12");
    if (state == "browse") v.click("Option10");
    if (state == "search") {
        v.click("Option10");
        v.click("Option14");
    }
    const int quitsBefore = v.h.app.quits;
    const auto messagesBefore = v.h.messages.shown.size();
    v.widget(c.order.front().toLatin1().constData())->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focusName(v.view), c.order.front());

    QStringList forward = c.order.mid(1);
    forward << c.order.front();
    EXPECT_EQ(walk(v, Qt::NoModifier, static_cast<int>(forward.size())), forward);
    QStringList backward;
    for (auto it = c.order.rbegin(); it != c.order.rend(); ++it) backward << *it;
    EXPECT_EQ(walk(v, Qt::ShiftModifier, static_cast<int>(backward.size())), backward);
    // Landing on an option button selects nothing: not even the exit option runs.
    EXPECT_EQ(v.h.app.quits, quitsBefore);
    EXPECT_EQ(v.h.messages.shown.size(), messagesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    States, TabWalk,
    ::testing::Values(TabCase{"start", QStringList{"Picture1"} + kMenu + QStringList{"Option12"}},
                      TabCase{"testing", QStringList{"Picture1"} + kMenu +
                                             QStringList{"Option12", "Option15", "Option16",
                                                         "Razdel", "VarOtvet", "Vopros"}},
                      // The search panel covers the photograph: no stop there.
                      TabCase{"browse",
                              kMenu + QStringList{"Option12", "Command1", "Option13", "Option14"}},
                      TabCase{"search", kMenu + QStringList{"Option12", "Command1", "InputText",
                                                            "Option13", "Option14"}}),
    [](const auto& info) { return std::string(info.param.state); });

TEST(OptionGroups, ArrowsMoveTheSelectionAlsoWhenNoneWasSelected) {
    ViewHarness v;
    v.showActive();
    auto& f = v.h.form;
    // Nothing of the menu is selected yet; Tab lands on its first line.
    v.widget("Picture1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusName(v.view), QString("Option1"));
    ASSERT_FALSE(f.Option1.value());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusName(v.view), QString("Option2"));
    EXPECT_TRUE(f.Option2.value());
    EXPECT_TRUE(v.widget<QRadioButton>("Option2")->isChecked());
    ASSERT_EQ(v.h.messages.shown.size(), 1u);  // Option2_Click ran
    EXPECT_NE(v.h.messages.shown[0].text.find("Правила технической эксплуатации"),
              std::string::npos);

    // Down from the line above the exit option reaches the testing panel's line,
    // which shows the panel and selects study mode.
    f.focusWithoutSelecting(f.Option10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(v.widget("CheckDoc")->isVisible());
    EXPECT_FALSE(f.Option10.value());
    EXPECT_FALSE(v.widget<QRadioButton>("Option10")->isChecked());
    // The testing panel's pair: study mode is selected and focused.
    ASSERT_EQ(focusName(v.view), QString("Option15"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focusName(v.view), QString("Option16"));
    EXPECT_EQ(f.TestMode, 1);
    EXPECT_FALSE(v.widget<QRadioButton>("Option15")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // at the end: stays
    EXPECT_EQ(focusName(v.view), QString("Option16"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focusName(v.view), QString("Option15"));
    EXPECT_EQ(f.StudyMode, 1);
    EXPECT_EQ(f.TestMode, 0);
    EXPECT_EQ(v.h.app.quits, 0);
}

// Enter as the X server reports it: Return, or the keypad's Enter with the keypad
// modifier.
struct EnterKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const EnterKey kEnterKeys[] = {{Qt::Key_Return, Qt::NoModifier},
                               {Qt::Key_Enter, Qt::KeypadModifier}};

TEST(CommandButton, EnterAndSpacePressTheFocusedButton) {
    const EnterKey keys[] = {kEnterKeys[0], kEnterKeys[1], {Qt::Key_Space, Qt::NoModifier}};
    for (const EnterKey& k : keys) {
        ViewHarness v;
        v.showActive();
        v.click("Option10");
        v.click("Option14");
        typeText(v.widget("InputText"), "ТЮРИН");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(focusName(v.view), QString("Command1"));
        QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        EXPECT_TRUE(v.widget("ListDoc")->isVisible()) << k.key;
        EXPECT_EQ(v.widget<QListWidget>("ListDoc")->count(), 4) << k.key;
    }
}

// Where Return acts besides the button: in the answer list it judges, in the
// attribute box and on the browse option it looks the attribute or the record up.
TEST(EnterKeys, TheKeypadsEnterActsWhereReturnActs) {
    for (const EnterKey& k : kEnterKeys) {
        SCOPED_TRACE(k.key);
        {
            ViewHarness v;
            v.showActive();
            v.click("Option12");
            for (int i = 0; i < 6; ++i) QTest::keyClick(v.widget("Razdel"), Qt::Key_Down);
            ASSERT_EQ(v.h.form.ColVopros.caption(), "1");
            QTest::keyClick(v.widget("VarOtvet"), k.key, k.modifiers);
            EXPECT_EQ(v.h.form.ColVopros.caption(), "2");
        }
        {
            ViewHarness v;
            v.showActive();
            v.click("Option10");
            v.click("Option14");
            typeText(v.widget("InputText"), "ТЮРИН");
            QTest::keyClick(v.widget("InputText"), k.key, k.modifiers);
            EXPECT_EQ(v.widget<QListWidget>("ListDoc")->count(), 4);
        }
        {
            ViewHarness v;
            v.showActive();
            v.click("Option10");  // browse mode, the first record of the test table
            ASSERT_EQ(focusName(v.view), QString("Option13"));
            QTest::keyClick(v.widget("Option13"), k.key, k.modifiers);
            ASSERT_EQ(v.h.help.requests.size(), 1u);
            EXPECT_EQ(v.h.help.requests[0].context, 160);  // ЦД/206
        }
    }
}

// A listing line begins with its number: a typed digit selects nothing (a selection
// would open the line's document).
TEST(TypedLetters, SearchNothingInAListing) {
    ViewHarness v;
    v.showActive();
    v.click("Option10");
    v.click("Option14");
    typeText(v.widget("InputText"), "ТЮРИН");
    QTest::keyClick(v.widget("InputText"), Qt::Key_Return);
    auto* list = v.widget<QListWidget>("ListDoc");
    ASSERT_EQ(list->count(), 4);
    list->setFocus(Qt::OtherFocusReason);
    typeText(list, "3");
    QApplication::processEvents();
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(v.h.help.requests.empty());
}

// The topic box raises its Click only when a line is chosen.
struct TopicCase {
    const char* name;
    bool midRun;            // a run has started and its first answer was judged
    const char* typed;      // typed over the box's text, or null
    const char* finish;     // "return", "tab", "click-line", "down", "popup-key", "popup-mouse"
    bool startsRun;         // the run starts (or starts again)
    const char* textAfter;  // the model's text of the box afterwards
};

// Chooses "АЛСН и УКБМ" in the topic box from the keyboard, which starts a run.
void chooseTopicFromKeys(QComboBox* combo) {
    combo->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 6; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

class TopicBoxCases : public ::testing::TestWithParam<TopicCase> {};

TEST_P(TopicBoxCases, OnlyChoosingALineRaisesClick) {
    const TopicCase& c = GetParam();
    ViewHarness v;
    v.showActive();
    auto& f = v.h.form;
    v.click("Option12");
    auto* combo = v.widget<QComboBox>("Razdel");
    auto* list = v.widget<QListWidget>("VarOtvet");
    if (c.midRun) {
        chooseTopicFromKeys(combo);
        ASSERT_EQ(f.ColVopros.caption(), "1");
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(f.ColVopros.caption(), "2");
    }
    const std::string counterBefore = f.ColVopros.caption();
    combo->setFocus(Qt::OtherFocusReason);
    if (c.typed != nullptr) {
        combo->lineEdit()->selectAll();
        typeText(combo->lineEdit(), QString::fromUtf8(c.typed));
    }
    const QString finish = c.finish;
    if (finish == "return") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else if (finish == "tab") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (finish == "click-line") {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    } else if (finish == "down") {
        for (int i = 0; i < 6; ++i) QTest::keyClick(combo, Qt::Key_Down);
    } else if (finish == "popup-key" || finish == "popup-mouse") {
        combo->showPopup();
        QAbstractItemView* popup = combo->view();
        ASSERT_TRUE(popup->isVisible());
        const QModelIndex line = popup->model()->index(6, 0);
        if (finish == "popup-key") {
            popup->setCurrentIndex(line);
            QTest::keyClick(popup, Qt::Key_Return);
        } else {
            const QPoint at = popup->visualRect(line).center();
            QTest::mouseMove(popup->viewport(), at);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at);
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(f.Razdel.text(), c.textAfter);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.textAfter));
    if (c.startsRun) {
        EXPECT_EQ(f.ColVopros.caption(), "1");
        EXPECT_EQ(list->count(), 5);
    } else {
        EXPECT_EQ(f.ColVopros.caption(), counterBefore);
        EXPECT_EQ(list->count(), c.midRun ? 5 : 0);
    }
    EXPECT_EQ(combo->count(), 9);  // nothing typed became a line
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopicBoxCases,
    ::testing::Values(
        TopicCase{"OtherCaseAndReturn", false, "алсн и укбм", "return", false, "алсн и укбм"},
        TopicCase{"ExactTextAndReturn", false, "АЛСН и УКБМ", "return", false, "АЛСН и УКБМ"},
        TopicCase{"ExactTextAndLeaving", false, "АЛСН и УКБМ", "tab", false, "АЛСН и УКБМ"},
        TopicCase{"RetypedMidRunThenAnswerLine", true, "АЛСН и УКБМ", "click-line", false,
                  "АЛСН и УКБМ"},
        TopicCase{"OtherCaseMidRunThenAnswerLine", true, "алсн и укбм", "click-line", false,
                  "алсн и укбм"},
        TopicCase{"ArrowsOnTheClosedBox", false, nullptr, "down", true, "АЛСН и УКБМ"},
        TopicCase{"KeyboardInTheDropDown", false, "алсн", "popup-key", true, "АЛСН и УКБМ"},
        TopicCase{"MouseInTheDropDown", true, nullptr, "popup-mouse", true, "АЛСН и УКБМ"}),
    [](const auto& info) { return std::string(info.param.name); });

// The wheel over the closed topic box during a run: passing over it changes nothing;
// only the box with the keyboard focus steps its lines.
TEST(TopicBoxWheel, StepsTheLinesOnlyWithTheKeyboardFocus) {
    ViewHarness v;
    v.showActive();
    auto& f = v.h.form;
    v.click("Option12");
    auto* combo = v.widget<QComboBox>("Razdel");
    auto* list = v.widget<QListWidget>("VarOtvet");
    chooseTopicFromKeys(combo);
    QTest::keyClick(list, Qt::Key_Return);
    list->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(f.ColVopros.caption(), "2");
    auto wheel = [combo](int notches) {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        QWheelEvent event(at, combo->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &event);
        QApplication::processEvents();
    };
    wheel(-1);
    wheel(1);
    EXPECT_EQ(f.Razdel.text(), "АЛСН и УКБМ");
    EXPECT_EQ(f.ColVopros.caption(), "2") << "the run started anew";
    combo->setFocus(Qt::OtherFocusReason);
    wheel(-1);
    EXPECT_EQ(f.Razdel.text(), "ЭПК и автостоп");
}

TEST(Closing, ClosingTheWindowEndsTheProgramAsTheExitOptionDoes) {
    ViewHarness v;
    v.showActive();
    v.click("Option12");
    EXPECT_FALSE(v.view.close());  // the window stays until the event loop ends
    EXPECT_EQ(v.h.app.quits, 1);
}

// The real message box shows the icon it is asked for.
TEST(MessageBoxIcon, ShowsTheIconAskedFor) {
    const std::pair<MessageIcon, QMessageBox::Icon> cases[] = {
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Warning, QMessageBox::Warning},
        {MessageIcon::Stop, QMessageBox::Critical}};
    for (auto [asked, shown] : cases) {
        QMessageBox::Icon seen = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&seen] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->icon();
                box->accept();
            }
        });
        QtMessageBox().show("Текст", "Заголовок", asked);
        EXPECT_EQ(seen, shown) << static_cast<int>(asked);
    }
}

}  // namespace
}  // namespace normodoc
