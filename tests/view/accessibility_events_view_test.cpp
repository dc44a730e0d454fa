// What assistive technology is told as the window changes, as Qt's update handler
// hears it: a label's new text when it changes on screen, the text a hidden label
// took once it is shown, and frames shown and hidden.
#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <utility>
#include <vector>

#include "support/answer_key_table.h"
#include "support/view_harness.h"

namespace normodoc {
namespace {

using testing::ViewHarness;
using E = QAccessible::Event;

struct Told {
    E event;
    QString object;        // "news" for a notification, the list's name for an answer line
    QString text;          // the name told, or the text inserted
    bool checked = false;  // a line's checked state after a change of it
};

// Hears every accessibility event while it lives, as a screen reader attached to the
// program would: the platform's accessibility is on then, as when a reader runs.
class Listener {
  public:
    Listener() : platform_(QGuiApplicationPrivate::platformIntegration()->accessibility()) {
        wasActive_ = platform_->isActive();
        current_ = this;
        previous_ = QAccessible::installUpdateHandler(&Listener::hear);
        platform_->setActive(true);
    }
    ~Listener() {
        platform_->setActive(wasActive_);
        QAccessible::installUpdateHandler(previous_);
        current_ = nullptr;
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The texts told of `object` with `event`, in order.
    std::vector<QString> texts(const char* object, E event) const {
        std::vector<QString> out;
        for (const Told& t : told_) {
            if (t.event == event && t.object == QLatin1String(object)) out.push_back(t.text);
        }
        return out;
    }
    // Whether anything told carries `text` (a name or inserted text).
    bool toldText(const QString& text) const {
        for (const Told& t : told_) {
            if (t.text.contains(text)) return true;
        }
        return false;
    }
    void forget() { told_.clear(); }
    // The answer lines whose checked state changed, with the state after each change.
    std::vector<std::pair<QString, bool>> checks() const {
        std::vector<std::pair<QString, bool>> out;
        for (const Told& t : told_) {
            if (t.event == E::StateChanged) out.emplace_back(t.text, t.checked);
        }
        return out;
    }
    // What notifications said, in order: a name given to news that is then shown.
    std::vector<QString> news() const {
        std::vector<QString> out;
        for (std::size_t i = 0; i + 1 < told_.size(); ++i) {
            if (told_[i].object == QLatin1String("news") && told_[i].event == E::NameChanged &&
                told_[i + 1].event == E::ObjectShow) {
                out.push_back(told_[i].text);
            }
        }
        return out;
    }

  private:
    static void hear(QAccessibleEvent* event) {
        if (current_ == nullptr) return;
        QObject* object = event->object();
        Told t{event->type(), object != nullptr ? object->objectName() : QString(), {}};
        QAccessibleInterface* iface = event->accessibleInterface();
        if (object == nullptr && iface != nullptr) {
            if (iface->role() == QAccessible::Notification) {
                t.object = QStringLiteral("news");
            } else if (QAccessibleInterface* parent = iface->parent(); parent && parent->object()) {
                t.object = parent->object()->objectName();
            }
        }
        if (event->type() == E::StateChanged) {
            if (!static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked) return;
            t.text = iface->text(QAccessible::Name);
            t.checked = iface->state().checked;
        } else if (event->type() == E::NameChanged) {
            if (QAccessibleInterface* iface = event->accessibleInterface())
                t.text = iface->text(QAccessible::Name);
        } else if (event->type() == E::TextUpdated) {
            t.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        }
        current_->told_.push_back(t);
    }

    static inline Listener* current_ = nullptr;
    QPlatformAccessibility* platform_;
    QAccessible::UpdateHandler previous_ = nullptr;
    bool wasActive_ = false;
    std::vector<Told> told_;
};

using Texts = std::vector<QString>;

// Both what a reader's name of the label becomes and the text it reads as inserted.
void expectTold(const Listener& l, const char* label, const Texts& texts) {
    SCOPED_TRACE(label);
    EXPECT_EQ(l.texts(label, E::NameChanged), texts);
    EXPECT_EQ(l.texts(label, E::TextUpdated), texts);
}

void startRun(ViewHarness& v) {
    v.click("Option12");
    // The sixth topic, whose questions the test bank draws in order.
    for (int i = 0; i < 6; ++i) QTest::keyClick(v.widget("Razdel"), Qt::Key_Down);
}

TEST(LabelChanges, TheCountsAndTheEndOfARunAreToldWithTheirNewText) {
    ViewHarness v;
    v.showActive();
    Listener l;
    startRun(v);
    ASSERT_EQ(v.h.form.ColVopros.caption(), "1");
    expectTold(l, "ColVopros", {"1"});
    l.forget();
    QTest::keyClick(v.widget("VarOtvet"), Qt::Key_Return);  // no line ticked: wrong
    expectTold(l, "ColVopros", {"2"});
    EXPECT_TRUE(l.texts("SumPrOtvet", E::NameChanged).empty());  // still none right
    for (int i = 0; i < 4; ++i) QTest::keyClick(v.widget("VarOtvet"), Qt::Key_Return);
    expectTold(l, "ResumeOll", {"Работа завершена"});
}

TEST(LabelChanges, AListingsHeadingIsTold) {
    ViewHarness v;
    v.showActive();
    v.click("Option10");
    v.click("Option14");
    Listener l;
    testing::typeText(v.widget("InputText"), "ТЮРИН");
    QTest::keyClick(v.widget("InputText"), Qt::Key_Return);
    const Texts heading{"Тюрин Е.А. утвердил следующие документы:"};
    expectTold(l, "TitleNameLab", heading);
    // The listing is named after it.
    EXPECT_EQ(l.texts("ListDoc", E::NameChanged), heading);
}

// A text the window does not show is not told; the reader learns it once it is shown.
TEST(LabelChanges, AHiddenLabelIsToldItsTextWhenShown) {
    ViewHarness v;
    v.showActive();
    startRun(v);
    auto& f = v.h.form;
    Listener l;
    f.Frame2.setVisible(false);  // the results, with the count of questions
    f.ColVopros.setCaption("7");
    f.ColVopros.setCaption("8");
    EXPECT_FALSE(l.toldText("7"));
    EXPECT_FALSE(l.toldText("8"));
    f.Frame2.setVisible(true);
    expectTold(l, "ColVopros", {"8"});
    // Shown again unchanged, or back to the text the reader has: nothing more to tell.
    f.Frame2.setVisible(false);
    f.Frame2.setVisible(true);
    f.Frame2.setVisible(false);
    f.ColVopros.setCaption("9");
    f.ColVopros.setCaption("8");
    f.Frame2.setVisible(true);
    expectTold(l, "ColVopros", {"8"});
}

// What the window's start-up puts up before the window is shown, no one has read.
TEST(LabelChanges, ATextSetBeforeTheWindowIsShownTellsNoChange) {
    Listener l;  // as a reader running before the program
    ViewHarness v;
    v.h.form.ColVopros.setCaption("3");
    v.showActive();
    v.click("Option12");
    ASSERT_TRUE(v.widget("ColVopros")->isVisible());
    const Texts told = l.texts("ColVopros", E::NameChanged);
    EXPECT_EQ(std::count(told.begin(), told.end(), QString("3")), 0);
}

// The panels that the window makes after its first frame are read afresh when first
// shown: their labels tell no change.
TEST(LabelChanges, APanelMadeAfterTheFirstFrameTellsNoChange) {
    testing::Harness h;
    MainView view(h.form, nullptr, MainView::Creation::VisibleFirst);
    h.form.Form_Load();
    view.show();
    QApplication::setActiveWindow(&view);
    Listener l;
    QTest::mouseClick(view.findChild<QWidget*>("Option12"), Qt::LeftButton, {}, QPoint(8, 8));
    auto* heading = view.findChild<QWidget*>("Zagol1");
    ASSERT_NE(heading, nullptr);
    ASSERT_TRUE(heading->isVisible());
    EXPECT_TRUE(l.texts("Zagol1", E::NameChanged).empty());
    EXPECT_TRUE(l.texts("Zagol1", E::TextUpdated).empty());
}

TEST(FrameChanges, APanelShownOrHiddenIsTold) {
    ViewHarness v;
    v.showActive();
    Listener l;
    v.click("Option12");
    EXPECT_EQ(l.texts("CheckDoc", E::ObjectShow).size(), 1u);
    EXPECT_TRUE(l.texts("CheckDoc", E::ObjectHide).empty());
    v.click("Option10");
    EXPECT_EQ(l.texts("CheckDoc", E::ObjectHide).size(), 1u);
    EXPECT_EQ(l.texts("FindDoc", E::ObjectShow).size(), 1u);
}

// A tick, by the space bar or a click, is told as the line's checked state; moving
// over the lines tells none.
TEST(AnswerLines, ATickIsToldAsTheLinesCheckedState) {
    ViewHarness v;
    v.showActive();
    startRun(v);
    auto* list = v.widget<QListWidget>("VarOtvet");
    const auto line = [list](int row) { return list->item(row)->text(); };
    Listener l;
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(3)).center());
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Space);
    const std::vector<std::pair<QString, bool>> expected{
        {line(0), true}, {line(3), true}, {line(0), false}};
    EXPECT_EQ(l.checks(), expected);
    // And read so: the ticked line is checked, the others checkable and not.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    for (int row = 0; row < 5; ++row) {
        const QAccessible::State state = iface->child(row)->state();
        EXPECT_TRUE(state.checkable) << row;
        EXPECT_EQ(state.checked, row == 3) << row;
    }
}

// The question numbers' and counts' headings and the end text as the window shows them.
const QString kEnded = QStringLiteral(
    "Работа завершена. Работа программы в данном разделе документов завершена. Для "
    "продолжения необходимо повторить процедуру выбора нового раздела документов или "
    "повторить предыдущий.");

// The question on display and its lines, as the window shows them, each a sentence.
QString shownQuestion(ViewHarness& v) {
    QStringList parts{v.widget<QTextEdit>("Vopros")->toPlainText().simplified()};
    auto* list = v.widget<QListWidget>("VarOtvet");
    for (int row = 0; row < list->count(); ++row) parts << list->item(row)->text().simplified();
    for (QString& part : parts) {
        if (!part.endsWith('.') && !part.endsWith('?') && !part.endsWith(':')) part += '.';
    }
    return parts.join(' ');
}

// Ticks the right lines of the question on display (its number from the draw).
void tickRight(ViewHarness& v) {
    auto& f = v.h.form;
    const int question = f.DrawnQuestions[static_cast<std::size_t>(f.QuestionIndex)];
    auto* list = v.widget<QListWidget>("VarOtvet");
    for (const auto& row : testing::kKey) {
        if (row.question != question) continue;
        for (int line : row.rightLines) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(line - 1)).center());
        }
    }
}

// Return tells what the panel shows anew, no more: the counts under their headings,
// then the next question and its lines; at the end, the note, the end text and the
// counts, and the focus on the selected mode button. In test mode the only trace of a
// right answer is the count, as on the screen.
TEST(Judgement, ReturnTellsWhatThePanelShowsAnew) {
    ViewHarness v;
    v.showActive();
    v.click("Option12");
    v.click("Option16");  // test mode: four questions
    for (int i = 0; i < 6; ++i) QTest::keyClick(v.widget("Razdel"), Qt::Key_Down);
    auto* list = v.widget("VarOtvet");
    Listener l;
    QTest::keyClick(list, Qt::Key_Return);  // nothing ticked
    const QString second = shownQuestion(v);
    tickRight(v);
    QTest::keyClick(list, Qt::Key_Return);
    const QString third = shownQuestion(v);
    QTest::keyClick(list, Qt::Key_Return);
    const QString fourth = shownQuestion(v);
    QTest::keyClick(list, Qt::Key_Return);
    const Texts expected{"Задано вопросов 2. " + second,
                         "Задано вопросов 3. Правильных ответов 1. " + third,
                         "Задано вопросов 4. Правильных ответов 1. " + fourth,
                         kEnded + " Задано вопросов 4. Правильных ответов 1."};
    ASSERT_NE(second, third);
    EXPECT_EQ(l.news(), expected);
    for (const QString& news : l.news()) {
        for (const char* word : {"неправ", "неверн", "ошиб", "верно", "Правильно"})
            EXPECT_FALSE(news.contains(QString::fromUtf8(word), Qt::CaseInsensitive)) << word;
    }
    EXPECT_EQ(QApplication::focusWidget(), v.widget("Option16"));
}

// In study mode a wrong answer opens its explanation, which the reader reads from its
// heading: the panel's news waits until the user is back in the window.
TEST(Judgement, TheNewsOfAnExplainedAnswerWaitsForTheWindow) {
    ViewHarness v;
    v.showActive();
    startRun(v);
    auto* list = v.widget<QListWidget>("VarOtvet");
    Listener l;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    if (v.h.form.AnswerCode == 12345) {  // the first question's right answer: tick another
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
    }
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(v.h.help.requests.size(), 1u);
    EXPECT_TRUE(l.news().empty());
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QApplication::setActiveWindow(&v.view);
    QCoreApplication::processEvents();
    EXPECT_EQ(l.news(), Texts{"Задано вопросов 2. " + shownQuestion(v)});
}

// Whether a reader asking now finds the widget on screen.
bool showing(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr && !iface->state().invisible;
}

// The program makes most widgets after its first frame, into a tree a reader has
// already read: each is told created, and a panel shown or hidden later tells the
// change of every part of it that a reader lists (flat review reads the counts and
// the record's fields, which never take the focus).
TEST(FrameChanges, PanelsMadeAfterTheFirstFrameAreToldAndFollowTheirFrame) {
    Listener l;
    testing::Harness h;
    MainView view(h.form, nullptr, MainView::Creation::VisibleFirst);
    h.form.Form_Load();
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.repaint();  // the first frame, which queues the rest
    QCoreApplication::processEvents();
    ASSERT_NE(view.findChild<QWidget*>("CheckDoc"), nullptr);
    // Made later: told; shown in the first frame: read with it.
    for (const char* made : {"CheckDoc", "Frame2", "ColVopros", "FindDoc", "NumLab", "Data1"}) {
        EXPECT_EQ(l.texts(made, E::ObjectCreated).size(), 1u) << made;
    }
    EXPECT_TRUE(l.texts("MenuDoc", E::ObjectCreated).empty());
    EXPECT_TRUE(l.texts("Option12", E::ObjectCreated).empty());

    const std::vector<const char*> parts{"CheckDoc", "Frame2", "Zagol1", "ColVopros", "Vopros"};
    for (const char* part : parts) EXPECT_FALSE(showing(view.findChild<QWidget*>(part))) << part;
    l.forget();
    QTest::mouseClick(view.findChild<QWidget*>("Option12"), Qt::LeftButton, {}, QPoint(8, 8));
    for (const char* part : parts) {
        EXPECT_EQ(l.texts(part, E::ObjectShow).size(), 1u) << part;
        EXPECT_TRUE(showing(view.findChild<QWidget*>(part))) << part;
    }
    l.forget();
    QTest::mouseClick(view.findChild<QWidget*>("Option10"), Qt::LeftButton, {}, QPoint(8, 8));
    for (const char* part : parts) {
        EXPECT_EQ(l.texts(part, E::ObjectHide).size(), 1u) << part;
        EXPECT_FALSE(showing(view.findChild<QWidget*>(part))) << part;
    }
    EXPECT_TRUE(showing(view.findChild<QWidget*>("NumLab")));
}

}  // namespace
}  // namespace normodoc
