// The real widgets built from the window model, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>
#include <algorithm>

#include "qt/look.h"
#include "qt/main_view.h"
#include "qt/widgets.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::Harness;

// Pairs the fake-backed Harness with a real MainView, so a test can change the model and read the
// widgets, or send the widgets mouse and key events and read the model and the recorded help
// requests, messages and quits. The order of the members matters: view is constructed from h.form,
// so h has to be declared first, and it is also destroyed last. Form_Load runs after the view
// exists, so whatever it changes in the model has to travel to widgets that are already built. The
// tests on the creation state use a bare Harness instead, without Form_Load.
struct ViewHarness {
    Harness h;
    MainView view{h.form};
    ViewHarness() { h.form.Form_Load(); }
    // Looks a widget up by object name, which the view sets to the control's name. The result is
    // null when no child has both that name and the type W, and callers use it unchecked, so a
    // renamed control ends the test with a crash, not a failed expectation.
    template <class W = QWidget>
    W* widget(const char* name) {
        return view.findChild<W*>(QString::fromLatin1(name));
    }
};

// The multi flag matters for text boxes alone, where it decides between QTextEdit and QLineEdit.
// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind; until it is handled here, that kind yields an empty name, which no widget matches.
QString expectedClass(ControlKind kind, bool multi) {
    switch (kind) {
        case ControlKind::Frame:
            return "normodoc::FrameWidget";
        case ControlKind::Label:
            return "normodoc::LabelWidget";
        case ControlKind::TextBox:
            return multi ? "QTextEdit" : "QLineEdit";
        case ControlKind::ListBox:
            return "QListWidget";
        case ControlKind::ComboBox:
            return "QComboBox";
        case ControlKind::OptionButton:
            return "QRadioButton";
        case ControlKind::CommandButton:
            return "QPushButton";
        case ControlKind::PictureBox:
            return "normodoc::PictureWidget";
        case ControlKind::DataControl:
            return "normodoc::NavigatorWidget";
    }
    return {};
}

// Tries each widget class in turn, since the widgets have no common way to read their text.
// QAbstractButton serves both radio and push buttons. Lists and pictures fall through to an empty
// string, so the layout test requires an empty text of them.
QString widgetText(QWidget* w) {
    if (auto* f = dynamic_cast<FrameWidget*>(w)) return f->caption();
    if (auto* l = dynamic_cast<LabelWidget*>(w)) return l->text();
    if (auto* n = dynamic_cast<NavigatorWidget*>(w)) return n->caption();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
}

TEST(View, WidgetTreeMatchesTheLayoutTable) {
    Harness h;  // before start-up: the creation state
    MainView view(h.form);
    for (const ControlLayout& row : layoutTable()) {
        SCOPED_TRACE(std::string(row.name));
        QWidget* w = view.findChild<QWidget*>(toQString(row.name));
        ASSERT_NE(w, nullptr);
        // dynamic_cast recognises the program's own widgets whether or not they carry the Q_OBJECT
        // macro; without that macro className() would report the nearest Qt base class. Plain Qt
        // widgets take the last branch.
        const QString cls = dynamic_cast<FrameWidget*>(w)       ? "normodoc::FrameWidget"
                            : dynamic_cast<LabelWidget*>(w)     ? "normodoc::LabelWidget"
                            : dynamic_cast<PictureWidget*>(w)   ? "normodoc::PictureWidget"
                            : dynamic_cast<NavigatorWidget*>(w) ? "normodoc::NavigatorWidget"
                                                                : w->metaObject()->className();
        EXPECT_EQ(cls, expectedClass(row.kind, row.multi));
        // An empty container in the table means the window itself. The window is no Control, so
        // controlFor gives null for it and its object name is compared instead.
        const QString container = row.container.empty() ? "MainForm" : toQString(row.container);
        const Control* parent = view.controlFor(w->parentWidget());
        EXPECT_EQ(parent ? toQString(parent->name()) : w->parentWidget()->objectName(), container);
        // The table is in twips, 15 to a pixel. The height is rounded to the nearest pixel while
        // the other three values are simply divided: a height of 1000 twips gives 66.7 and so 67,
        // and 800 gives 53.3 and so 53.
        EXPECT_EQ(w->geometry(),
                  QRect(row.left / 15, row.top / 15, row.width / 15, qRound(row.height / 15.0)));
        // isVisibleTo asks whether the widget would appear if its parent were shown. isVisible
        // would be false throughout, because this test does not show the window.
        EXPECT_EQ(w->isVisibleTo(w->parentWidget()), row.visible);
        // The record labels show the first record of the table from the start.
        EXPECT_EQ(widgetText(w),
                  toQString(row.dataField.empty() ? row.text : h.form.find(row.name)->text()));
        // A row without a text colour of its own has to come out black, not in whatever colour the
        // platform palette supplies.
        const QColor text = row.textColour ? toQColor(*row.textColour) : QColor(Qt::black);
        EXPECT_EQ(w->palette().color(QPalette::WindowText), text);
        EXPECT_EQ(w->font().bold(), row.bold);
        if (row.back == Back::Grey) {
            EXPECT_EQ(w->palette().color(QPalette::Window), QColor(192, 192, 192));
        }
    }
}

TEST(View, SiblingsStackAsDesigned) {
    Harness h;
    MainView view(h.form);
    for (const Control* parent : h.form.controls()) {
        // With fewer than two children there is no stacking order to compare.
        if (parent->children().size() < 2) continue;
        // Qt paints later children above earlier ones.
        QStringList painted;
        for (QObject* o : view.widgetFor(*parent)->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            const Control* c = w ? view.controlFor(w) : nullptr;
            // Children that are not widgets, and inner widgets that stand for no control, are left
            // out; the way back through widgetFor keeps just the control's main widget. Prepending
            // reverses Qt's bottom-to-top order, so the list starts with the topmost widget, which
            // is how the model orders children().
            if (c != nullptr && view.widgetFor(*c) == w) painted.prepend(w->objectName());
        }
        QStringList designed;
        for (const Control* c : parent->children()) designed << toQString(c->name());
        EXPECT_EQ(painted, designed) << parent->name();
    }
}

TEST(View, WindowIsFramelessFixedAndCentred) {
    ViewHarness v;
    EXPECT_TRUE(v.view.windowFlags() & Qt::FramelessWindowHint);
    // Centring this size on a 640 x 480 screen leaves (640 - 632) / 2 = 4 pixels at the left and
    // (480 - 453) / 2 = 13.5 at the top, which has to round up to the 14 expected below.
    EXPECT_EQ(v.view.size(), QSize(632, 453));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(v.view.minimumSize(), v.view.maximumSize());
    EXPECT_EQ(v.view.windowTitle(), QString("Нормодок"));
    EXPECT_FALSE(v.view.windowIcon().isNull());
    // Left 60, Top 202.5 twips on a 640 x 480 screen.
    EXPECT_EQ(v.view.pos(), QPoint(4, 14));
    // Geometry is relative to the parent widget. Both panels start 18 pixels above their parent's
    // top edge, and for CheckDoc -18 + 471 = 453 ends exactly at the window's height.
    EXPECT_EQ(v.widget("CheckDoc")->geometry(), QRect(273, -18, 357, 471));
    EXPECT_EQ(v.widget("FindDoc")->geometry(), QRect(0, -18, 359, 471));
    EXPECT_FALSE(v.widget("CheckDoc")->isVisibleTo(&v.view));
}

TEST(View, MenuClicksShowThePanels) {
    ViewHarness v;
    // The window has to be shown, because isVisible is true only when every ancestor is visible
    // too.
    v.view.show();
    // The click goes near the left edge, onto the round indicator. A radio button reacts only
    // within its indicator and caption, so a click in the middle of a wide button with a short
    // caption could miss.
    QTest::mouseClick(v.widget("Option12"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(v.widget("CheckDoc")->isVisible());
    // Opening the panel also picks its first mode. Option12 stays checked beside Option15, so the
    // menu and the panel's modes must form separate exclusive groups.
    EXPECT_TRUE(v.widget<QRadioButton>("Option15")->isChecked());
    EXPECT_TRUE(v.h.form.Option15.value());
    EXPECT_TRUE(v.widget<QRadioButton>("Option12")->isChecked());

    QTest::mouseClick(v.widget("Option10"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(v.widget("CheckDoc")->isVisible());
    EXPECT_TRUE(v.widget("FindDoc")->isVisible());
    EXPECT_TRUE(v.widget<QRadioButton>("Option13")->isChecked());
    EXPECT_FALSE(v.widget<QRadioButton>("Option12")->isChecked());

    QTest::mouseClick(v.widget("Option7"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(v.widget("FindDoc")->isVisible());
    // Has to be an ASSERT: with an empty list the next line would index past the end.
    ASSERT_EQ(v.h.help.requests.size(), 1u);
    EXPECT_EQ(v.h.help.requests[0].context, 10);

    QTest::mouseClick(v.widget("Option11"), Qt::LeftButton, {}, QPoint(8, 8));
    // The fake application only counts the request to quit, so the test process carries on.
    EXPECT_EQ(v.h.app.quits, 1);
}

TEST(View, TopicBoxShowsItsCreationTextOverTheFilledList) {
    ViewHarness v;
    auto* combo = v.widget<QComboBox>("Razdel");
    EXPECT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->currentText(), QString("Razdel"));
    // With NoInsert, text typed into the box and confirmed with Enter is not added as a further
    // topic.
    EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
}

TEST(View, EveryCaptionFitsItsControl) {
    ViewHarness v;
    for (const ControlLayout& row : layoutTable()) {
        if (row.text.empty()) continue;
        SCOPED_TRACE(std::string(row.name));
        QWidget* w = v.widget(std::string(row.name).c_str());
        const QFontMetrics fm(w->font());
        if (auto* label = dynamic_cast<LabelWidget*>(w)) {
            const QStringList lines = label->lines();
            EXPECT_LE(lines.size() * fm.height(), w->height());
            for (const QString& line : lines) {
                // Wrapping leaves the blank at which a line breaks on the end of that line. It is
                // trimmed here because it may stick out past the label without being seen.
                EXPECT_LE(fm.horizontalAdvance(line.trimmed()), w->width()) << line.toStdString();
            }
        } else if (auto* button = qobject_cast<QRadioButton*>(w)) {
            // The style knows how much of the button the indicator and its gap take up, so the
            // room for the caption is asked of it and not computed from the button's width.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            EXPECT_LE(fm.horizontalAdvance(button->text()), contents.width());
        } else if (auto* frame = dynamic_cast<FrameWidget*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(frame->caption()) + 16, w->width());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(push->text()), w->width() - 8);
        } else if (auto* nav = dynamic_cast<NavigatorWidget*>(w)) {
            // Leaves room for the four record buttons, First, Previous, Next and Last, each
            // counted as wide as the control is high, plus 4 pixels.
            EXPECT_LE(fm.horizontalAdvance(nav->caption()), w->width() - 4 * w->height() - 4);
        }
    }
}

TEST(View, TitleWrapsIntoItsTwoDesignedLines) {
    ViewHarness v;
    auto* title = dynamic_cast<LabelWidget*>(v.widget("TitleLab"));
    const QStringList lines = title->lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trimmed(), QString("СИСТЕМА"));
    // The runs of three blanks have to survive wrapping; trimmed() removes blanks at the ends
    // only.
    EXPECT_EQ(lines[1].trimmed(), QString("УСКОРЕННОГО   ПОИСКА   ДОКУМЕНТОВ"));
    auto* credits = dynamic_cast<LabelWidget*>(v.widget("FirmaLab"));
    EXPECT_EQ(credits->lines().size(), 3);
}

TEST(Wrap, BreaksAtBlanksAndKeepsLongWordsWhole) {
    QFont font = designFont(false);
    const QFontMetrics fm(font);
    // Exactly as wide as two words with their blank. The first line below still takes the blank
    // after "bbbb", so a trailing blank does not count against the width.
    const int w = fm.horizontalAdvance("aaaa bbbb");
    EXPECT_EQ(wrapText("aaaa bbbb cccc", fm, w), (QStringList{"aaaa bbbb ", "cccc"}));
    // Twenty letters are far wider than the nine characters allowed, yet this expectation keeps
    // the word on one line and breaks after it.
    EXPECT_EQ(wrapText("aaaaaaaaaaaaaaaaaaaa b", fm, w),
              (QStringList{"aaaaaaaaaaaaaaaaaaaa ", "b"}));
    // Leading blanks are kept, and a newline forces a break and is itself dropped. Empty text,
    // checked next, still gives one empty line, not an empty list.
    EXPECT_EQ(wrapText("  x\ny", fm, w), (QStringList{"  x", "y"}));
    EXPECT_EQ(wrapText("", fm, w), (QStringList{""}));
}

TEST(View, ModelChangesReachTheWidgets) {
    ViewHarness v;
    auto& f = v.h.form;
    f.ResumeOll.setCaption("Работа завершена");
    f.VarOtvet.addItem(" 1. Усилитель.");
    f.VarOtvet.addItem(" 2. Дешифратор.");
    f.VarOtvet.setSelected(1, true);
    // Heights in the model are in twips, so the widget is expected at 1000 / 15 = 66.7, rounded to
    // 67 pixels.
    f.ListDoc.setHeight(1000);
    EXPECT_EQ(dynamic_cast<LabelWidget*>(v.widget("ResumeOll"))->text(),
              QString("Работа завершена"));
    auto* list = v.widget<QListWidget>("VarOtvet");
    ASSERT_EQ(list->count(), 2);
    EXPECT_FALSE(list->item(0)->isSelected());
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_EQ(v.widget("ListDoc")->height(), 67);
    f.VarOtvet.clear();
    EXPECT_EQ(list->count(), 0);
}

}  // namespace
}  // namespace normodoc

namespace normodoc {
namespace {

TEST(View, TabOrderFollowsTheTable) {
    ViewHarness v;
    std::vector<const ControlLayout*> rows;
    for (const ControlLayout& row : layoutTable()) {
        // Frames and labels may carry a tab index in the table but are no stops for the Tab key,
        // and neither is a row with a negative index.
        if (row.tabIndex >= 0 && row.kind != ControlKind::Frame && row.kind != ControlKind::Label) {
            rows.push_back(&row);
        }
    }
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->tabIndex < b->tabIndex; });
    QStringList expected;
    for (const ControlLayout* row : rows) expected << toQString(row->name);

    QStringList chain;
    // The focus chain is a ring, so the starting point decides which control comes first. Picture1
    // must stand at or before the lowest tab index, or both lists would hold the same names in a
    // rotated order.
    QWidget* start = v.widget("Picture1");
    QWidget* w = start;
    do {
        const Control* c = v.view.controlFor(w);
        // Several widgets in the chain can belong to one control, such as the inner parts of a
        // composite widget. The control counts once, at its first widget that accepts Tab.
        if (c != nullptr && c->takesFocus() && (w->focusPolicy() & Qt::TabFocus) &&
            (chain.isEmpty() || chain.back() != toQString(c->name())) &&
            !chain.contains(toQString(c->name()))) {
            chain << toQString(c->name());
        }
        w = w->nextInFocusChain();
    } while (w != start);
    EXPECT_EQ(chain, expected);
}

TEST(View, F1InTheWindowOpensTheWindowsHelpTopic) {
    ViewHarness v;
    v.view.show();
    QApplication::setActiveWindow(&v.view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v.view));
    QTest::keyClick(&v.view, Qt::Key_F1);
    EXPECT_TRUE(v.h.help.requests.empty());  // no help file named yet
    // Selecting Option7 makes a help request of its own, as the menu test shows. The F1 that
    // follows is therefore the second request, and index 1 is the one to examine.
    v.h.form.userSelect(v.h.form.Option7);
    QTest::keyClick(v.widget("Option7"), Qt::Key_F1);
    ASSERT_EQ(v.h.help.requests.size(), 2u);
    EXPECT_EQ(v.h.help.requests[1].context, 10);
}

}  // namespace
}  // namespace normodoc

namespace normodoc {
namespace {

// The testing panel in study mode with a run on the topic, chosen from the keyboard.
struct RunningView : ViewHarness {
    // Null until the constructor body has looked it up, so clickLine can be used only on a
    // finished object.
    QListWidget* list = nullptr;
    RunningView() {
        view.show();
        // Focus exists only in an active window; without this call QApplication::focusWidget()
        // would give null to the test that checks it.
        QApplication::setActiveWindow(&view);
        QTest::mouseClick(widget("Option12"), Qt::LeftButton, {}, QPoint(8, 8));
        auto* combo = widget<QComboBox>("Razdel");
        // Each press moves one entry down the topic box, and the sixth ends on the topic that the
        // first test below reads back. The keys are sent straight to the box, whichever widget has
        // the focus.
        for (int i = 0; i < 6; ++i) QTest::keyClick(combo, Qt::Key_Down);
        list = widget<QListWidget>("VarOtvet");
    }
    // An item view receives mouse events on its viewport, and visualItemRect uses the viewport's
    // coordinates. The row counts from 0 and must exist in the list.
    void clickLine(int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list->viewport(), button, {},
                          list->visualItemRect(list->item(row)).center());
    }
};

TEST(AnswerView, TopicChosenFromTheKeyboardStartsARun) {
    RunningView v;
    EXPECT_EQ(v.h.form.Razdel.text(), "АЛСН и УКБМ");
    EXPECT_EQ(v.list->count(), 5);
    EXPECT_EQ(v.h.form.ColVopros.caption(), "1");
    EXPECT_EQ(QApplication::focusWidget(), v.list);
}

TEST(AnswerView, ClicksTickLinesAndTheHighlightFollows) {
    RunningView v;
    v.clickLine(1);
    v.clickLine(3);
    v.clickLine(4, Qt::RightButton);
    EXPECT_EQ(v.h.form.AnswerCode, 2045);
    v.clickLine(3);
    EXPECT_EQ(v.h.form.AnswerCode, 2005);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(v.list->item(k)->isSelected(), k == 1 || k == 4) << k;
    // Below the last line: nothing changes.
    QTest::mouseClick(v.list->viewport(), Qt::LeftButton, {},
                      QPoint(10, v.list->viewport()->height() - 2));
    EXPECT_EQ(v.h.form.AnswerCode, 2005);
}

TEST(AnswerView, KeyboardMovesAndSpaceNeverChangeTheAnswer) {
    RunningView v;
    v.clickLine(0);
    for (auto key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Up,
                     Qt::Key_End, Qt::Key_Space}) {
        QTest::keyClick(v.list, key);
    }
    // Only the first line is ticked, which puts a 1 in the leftmost place: 10000. Had any Space
    // ticked another line, a lower digit would have changed.
    EXPECT_EQ(v.h.form.AnswerCode, 10000);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(v.list->item(k)->isSelected(), k == 0) << k;
}

TEST(AnswerView, EnterJudgesAndMovesOn) {
    RunningView v;
    auto& f = v.h.form;
    // No line is ticked at this point: Enter is accepted with an empty answer and still leads to
    // question 2.
    QTest::keyClick(v.list, Qt::Key_Return);
    EXPECT_EQ(f.ColVopros.caption(), "2");
    EXPECT_EQ(v.list->count(), 5);
    EXPECT_EQ(v.list->selectedItems().size(), 0);
}

TEST(AnswerView, LongestQuestionAndLinesCanBeReadWhole) {
    RunningView v;
    auto& f = v.h.form;
    auto* vopros = v.widget<QTextEdit>("Vopros");
    for (int q : {25, 17}) {
        // Puts a chosen question into slot 1 of the draw and points the index at it, so
        // ShowQuestion shows that question whatever the run had drawn.
        f.DrawnQuestions[1] = static_cast<std::int16_t>(q);
        f.QuestionIndex = 1;
        f.ShowQuestion();
        // Lets pending layout and resize events run, so that the scroll bar and line heights
        // measured below are the final ones.
        QApplication::processEvents();
        // Whatever does not fit in the two designed lines is reachable by scrolling.
        const int needed = static_cast<int>(vopros->document()->size().height());
        EXPECT_EQ(vopros->verticalScrollBar()->isVisible(), needed > vopros->viewport()->height())
            << q;
        // The scroll range has to equal the part that does not fit, so scrolling to the end brings
        // the last line into view. It is 0 when everything fits.
        EXPECT_EQ(vopros->verticalScrollBar()->maximum(),
                  std::max(0, needed - vopros->viewport()->height()))
            << q;
        for (int k = 0; k < 5; ++k) {
            const QRect r = v.list->visualItemRect(v.list->item(k));
            EXPECT_LE(r.width(), v.list->viewport()->width()) << q << " line " << k + 1;
            const QFontMetrics fm(v.list->font());
            const int needed = fm.horizontalAdvance(v.list->item(k)->text());
            // Rounds the division up to get the fewest lines the text can take: a text 700 pixels
            // wide in a row of 340 needs (700 + 339) / 340 = 3. Breaking at words may need more,
            // hence "at least".
            EXPECT_GE(r.height() / fm.lineSpacing(), (needed + r.width() - 1) / r.width())
                << q << " line " << k + 1;
        }
        vopros->grab().save(QString("/tmp/vopros%1.png").arg(q));
        v.widget("CheckDoc")->grab().save(QString("/tmp/checkdoc%1.png").arg(q));
    }
}

}  // namespace
}  // namespace normodoc

namespace normodoc {
namespace {

// Types text as key presses (QTest only knows Latin keys).
void typeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        // The text field inserts the event's text, so the key code may stay unknown. Each press
        // carries one UTF-16 unit, which is enough for Cyrillic letters and digits. sendEvent
        // returns after delivery, so the events can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// The search panel in search mode, reached through the menu.
struct SearchView : ViewHarness {
    SearchView() {
        view.show();
        QApplication::setActiveWindow(&view);
        // The first click opens the search panel with Option13 checked; the second can reach
        // Option14 only once that panel is visible.
        QTest::mouseClick(widget("Option10"), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(widget("Option14"), Qt::LeftButton, {}, QPoint(8, 8));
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
    // Runs events still queued after the click before its effects are read.
    QApplication::processEvents();
    ASSERT_EQ(v.h.help.requests.size(), 1u);
    EXPECT_EQ(v.h.help.requests[0].context, 620);
    EXPECT_FALSE(list->isVisible());
    // Opening a line also empties the list, so a later search starts from nothing.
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

TEST(SearchView, NavigatorButtonsMoveTheRecord) {
    // Uses the plain harness because the record buttons are tested in the panel's first mode,
    // without the switch to search. Mouse clicks need a shown window but not an active one.
    ViewHarness v;
    v.view.show();
    QTest::mouseClick(v.widget("Option10"), Qt::LeftButton, {}, QPoint(8, 8));
    auto* num = dynamic_cast<LabelWidget*>(v.widget("NumLab"));
    EXPECT_EQ(num->text(), QString("ЦД/206"));
    QTest::mouseClick(v.widget<QPushButton>("Data1Next"), Qt::LeftButton);
    EXPECT_EQ(num->text(), QString("ЦТ/209"));
    QTest::mouseClick(v.widget<QPushButton>("Data1Last"), Qt::LeftButton);
    EXPECT_EQ(num->text(), QString("Т-21"));
    QTest::mouseClick(v.widget<QPushButton>("Data1Previous"), Qt::LeftButton);
    // ЦТ/209 comes right after the first record and also right before the last, as in a table of
    // three records.
    EXPECT_EQ(num->text(), QString("ЦТ/209"));
    QTest::mouseClick(v.widget<QPushButton>("Data1First"), Qt::LeftButton);
    EXPECT_EQ(num->text(), QString("ЦД/206"));
    // The search panel fills the inside of the picture box's border.
    EXPECT_EQ(v.widget("FindDoc")->mapTo(&v.view, QPoint(0, 0)), QPoint(273, 3 - 18));
}

}  // namespace
}  // namespace normodoc
