// What assistive technology is told as the window changes, as Qt's update handler
// hears it: a label's new text when it changes on screen, the text a hidden label
// took once it is shown, and frames shown and hidden.
#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QTest>
#include <algorithm>
#include <vector>

#include "support/view_harness.h"

namespace normodoc {
namespace {

using testing::ViewHarness;
using E = QAccessible::Event;

struct Told {
    E event;
    QString object;
    QString text;  // the name told, or the text inserted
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

  private:
    static void hear(QAccessibleEvent* event) {
        if (current_ == nullptr) return;
        QObject* object = event->object();
        Told t{event->type(), object != nullptr ? object->objectName() : QString(), {}};
        if (event->type() == E::NameChanged) {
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
