// The main window's widgets built from the window model: tree, looks, captions, menu
// clicks, tab order and F1.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <memory>

#include "look/look.h"
#include "support/twips.h"
#include "support/view_harness.h"
#include "view/conversions.h"
#include "view/widgets.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::pixelsFromTwips;
using testing::ViewHarness;

// Names the Qt or program widget class that has to stand for each kind of control. The text box is
// the one kind with two answers, QTextEdit for several lines and QLineEdit for one. A kind that is
// missing from the switch gives an empty string and so fails the comparison in the layout test.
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

// Reads the visible text whatever the class, by trying the casts one after another. A list or
// picture matches none of them and gives an empty string, which the layout test then compares with
// the text in the table.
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
        // The program's own classes are tested by dynamic_cast, which works even for a class
        // without Q_OBJECT, where className() would name a Qt base class.
        const QString cls = dynamic_cast<FrameWidget*>(w)       ? "normodoc::FrameWidget"
                            : dynamic_cast<LabelWidget*>(w)     ? "normodoc::LabelWidget"
                            : dynamic_cast<PictureWidget*>(w)   ? "normodoc::PictureWidget"
                            : dynamic_cast<NavigatorWidget*>(w) ? "normodoc::NavigatorWidget"
                                                                : w->metaObject()->className();
        EXPECT_EQ(cls, expectedClass(row.kind, row.multi));
        const QString container = row.container.empty() ? "MainForm" : toQString(row.container);
        const Control* parent = view.controlFor(w->parentWidget());
        // The window is not a Control, so for a widget placed directly in it controlFor gives null
        // and the window's object name, MainForm, is compared.
        EXPECT_EQ(parent ? toQString(parent->name()) : w->parentWidget()->objectName(), container);
        EXPECT_EQ(w->geometry(), QRect(pixelsFromTwips(row.left), pixelsFromTwips(row.top),
                                       pixelsFromTwips(row.width), pixelsFromTwips(row.height)));
        // Looks at the widget's own visibility within its parent, which can be read although the
        // window is not shown.
        EXPECT_EQ(w->isVisibleTo(w->parentWidget()), row.visible);
        // The record labels show the first record of the table from the start.
        EXPECT_EQ(widgetText(w),
                  toQString(row.dataField.empty() ? row.text : h.form.find(row.name)->text()));
        // Where the table gives no text colour the widget must be black, independent of the
        // platform's palette.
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
        if (parent->children().size() < 2) continue;
        // Qt paints later children above earlier ones.
        QStringList painted;
        for (QObject* o : view.widgetFor(*parent)->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            const Control* c = w ? view.controlFor(w) : nullptr;
            // Skips inner widgets, which are not what widgetFor returns for their control. Qt
            // keeps the topmost child last and the model lists it first, hence the prepend.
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
    // On a 640 x 480 screen this size leaves 4 pixels at the left and 13.5 at the top; the
    // position below expects the latter rounded to 14.
    EXPECT_EQ(v.view.size(), QSize(632, 453));
    EXPECT_EQ(v.view.minimumSize(), v.view.maximumSize());
    EXPECT_EQ(v.view.windowTitle(), QString("Нормодок"));
    // Every drawn size reaches the window manager, each one its own image.
    const QList<QSize> sizes = v.view.windowIcon().availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
    // Together with the loop, which finds each of the eight sizes, this count rules out any
    // further size or a duplicate.
    EXPECT_EQ(sizes.size(), 8);
    // Left 60, Top 202.5 twips on a 640 x 480 screen.
    EXPECT_EQ(v.view.pos(), QPoint(4, 14));
    EXPECT_EQ(v.widget("CheckDoc")->geometry(), QRect(273, -18, 357, 471));
    EXPECT_EQ(v.widget("FindDoc")->geometry(), QRect(0, -18, 359, 471));
    EXPECT_FALSE(v.widget("CheckDoc")->isVisibleTo(&v.view));
}

// The program's style copies the option buttons' round indicator from a picture drawn
// once per state; what it shows must be what the classic style draws, in every state,
// the first time and every time after.
TEST(Look, OptionButtonsShowWhatTheClassicStyleDraws) {
    // The test owns both styles. QWidget::setStyle does not take ownership, so they must outlive
    // the buttons, which they do because each button lives only inside one call of draw.
    std::unique_ptr<QStyle> ours(createDesignStyle());
    std::unique_ptr<QStyle> classic(QStyleFactory::create("Windows"));
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(classic, nullptr);
    struct Case {
        const char* name;
        // Here down is the look while the mouse button is held, set directly without any mouse
        // event.
        bool checked, down, enabled;
        QColor text;
        // Device pixels per logical pixel. The case at 1.5 covers a density at which logical edges
        // do not all fall on whole device pixels.
        qreal ratio;
    };
    const Case cases[] = {
        {"unchecked", false, false, true, Qt::black, 1},
        {"checked", true, false, true, Qt::black, 1},
        {"pressed", false, true, true, Qt::black, 1},
        {"disabled and checked", true, false, false, Qt::black, 1},
        {"checked in dark red", true, false, true, QColor(128, 0, 0), 1},
        {"checked at twice the density", true, false, true, Qt::black, 2},
        {"unchecked at 1.5 times the density", false, false, true, Qt::black, 1.5},
    };
    // Builds a fresh button for each picture, so that nothing but the style itself can carry over
    // from one drawing to the next.
    auto draw = [](QStyle* style, const Case& c) {
        QRadioButton button(QStringLiteral("Изучение документов"));
        button.setStyle(style);
        button.setFont(designFont(false));
        // Fixes the greys so the result does not depend on the platform's palette, and gives both
        // text roles the case's colour, whichever of them a style uses for the caption or the
        // mark.
        QPalette p = button.palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        p.setColor(QPalette::Button, QColor(192, 192, 192));
        p.setColor(QPalette::WindowText, c.text);
        p.setColor(QPalette::Text, c.text);
        button.setPalette(p);
        button.setChecked(c.checked);
        button.setDown(c.down);
        button.setEnabled(c.enabled);
        button.resize(160, 17);
        // Sized in device pixels: 160 x 17 at twice the density needs 320 x 34. With the ratio set
        // on the image, render still works in logical coordinates and fills all of it.
        QImage image(button.size() * c.ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(c.ratio);
        // A new QImage holds undefined pixels. Without the fill, spots that a style leaves
        // unpainted could differ between two pictures by chance.
        image.fill(QColor(192, 192, 192));
        button.render(&image);
        return image;
    };
    // By the second round every case has been drawn once, so a stored indicator that was mixed up
    // between states, colours or densities would show as a difference. Comparing the images
    // compares their pixels.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (round == 0 ? ", first" : ", again"));
            EXPECT_EQ(draw(ours.get(), c), draw(classic.get(), c));
        }
    }
}

TEST(View, MenuClicksShowThePanels) {
    ViewHarness v;
    // Without showing the window, isVisible would be false for both panels whatever the clicks
    // did.
    v.view.show();
    v.click("Option12");
    EXPECT_TRUE(v.widget("CheckDoc")->isVisible());
    // The panel opens with its first mode chosen, while Option12 stays checked in the menu, so the
    // two buttons cannot share one exclusive group.
    EXPECT_TRUE(v.widget<QRadioButton>("Option15")->isChecked());
    EXPECT_TRUE(v.h.form.Option15.value());
    EXPECT_TRUE(v.widget<QRadioButton>("Option12")->isChecked());

    v.click("Option10");
    EXPECT_FALSE(v.widget("CheckDoc")->isVisible());
    EXPECT_TRUE(v.widget("FindDoc")->isVisible());
    EXPECT_TRUE(v.widget<QRadioButton>("Option13")->isChecked());
    EXPECT_FALSE(v.widget<QRadioButton>("Option12")->isChecked());

    v.click("Option7");
    EXPECT_FALSE(v.widget("FindDoc")->isVisible());
    // Stops the test here if nothing was recorded, since the next line reads the first request.
    ASSERT_EQ(v.h.help.requests.size(), 1u);
    EXPECT_EQ(v.h.help.requests[0].context, 10);

    v.click("Option11");
    EXPECT_EQ(v.h.app.quits, 1);
}

TEST(View, TopicBoxShowsItsCreationTextOverTheFilledList) {
    ViewHarness v;
    auto* combo = v.widget<QComboBox>("Razdel");
    EXPECT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->currentText(), QString("Razdel"));
    // Keeps text typed by the user from becoming a new entry in the topic list.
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
                // A line can end in the blank at which it was broken. That blank may run past the
                // edge unseen, so it is not measured.
                EXPECT_LE(fm.horizontalAdvance(line.trimmed()), w->width()) << line.toStdString();
            }
        } else if (auto* button = qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The style works out the area left for the caption beside the indicator, so the check
            // follows the style actually in use.
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            EXPECT_LE(fm.horizontalAdvance(button->text()), contents.width());
        } else if (auto* frame = dynamic_cast<FrameWidget*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(frame->caption()) + 16, w->width());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            EXPECT_LE(fm.horizontalAdvance(push->text()), w->width() - 8);
        } else if (auto* nav = dynamic_cast<NavigatorWidget*>(w)) {
            // Four squares of the control's height are set aside for the navigator's buttons, and
            // 4 pixels more; the caption has to fit into the rest.
            EXPECT_LE(fm.horizontalAdvance(nav->caption()), w->width() - 4 * w->height() - 4);
        }
    }
}

// The topmost row of a frame with a caption is background; without one it is the
// border, which then runs along the frame's top edge.
TEST(View, FrameBorderRunsAlongTheTopWithoutACaption) {
    ViewHarness v;
    const QColor border(128, 128, 128), grey(192, 192, 192);
    for (const char* name : {"Firma", "Titul", "MenuDoc"}) {
        SCOPED_TRACE(name);
        QWidget* frame = v.widget(name);
        // grab() renders the frame into a picture without the window being on screen.
        const QImage image = frame->grab().toImage();
        const int x = frame->width() - 20;  // right of any caption
        const bool captioned = !dynamic_cast<FrameWidget*>(frame)->caption().isEmpty();
        // The border of a captioned frame runs through the middle of the caption's line: with a
        // font 13 pixels high that is row 6. Without a caption it lies in row 0.
        const int top = captioned ? QFontMetrics(frame->font()).height() / 2 : 0;
        EXPECT_EQ(image.pixelColor(x, top), border);
        // A border in row 0 is right only for a frame without a caption, so the background is
        // checked for the captioned ones alone.
        if (captioned) {
            EXPECT_EQ(image.pixelColor(x, 0), grey);
        }
    }
}

TEST(View, TitleWrapsIntoItsTwoDesignedLines) {
    ViewHarness v;
    auto* title = dynamic_cast<LabelWidget*>(v.widget("TitleLab"));
    const QStringList lines = title->lines();
    // Guards the two index accesses that follow.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trimmed(), QString("СИСТЕМА"));
    EXPECT_EQ(lines[1].trimmed(), QString("УСКОРЕННОГО   ПОИСКА   ДОКУМЕНТОВ"));
    auto* credits = dynamic_cast<LabelWidget*>(v.widget("FirmaLab"));
    EXPECT_EQ(credits->lines().size(), 3);
}

TEST(Wrap, BreaksAtBlanksAndWordsWiderThanTheWidthAtTheWidth) {
    QFont font = designFont(false);
    const QFontMetrics fm(font);
    // The width is exactly that of "aaaa bbbb", yet the first line also keeps the blank before
    // "cccc": a trailing blank is not counted.
    const int w = fm.horizontalAdvance("aaaa bbbb");
    EXPECT_EQ(wrapText("aaaa bbbb cccc", fm, w), (QStringList{"aaaa bbbb ", "cccc"}));
    EXPECT_EQ(wrapText("  x\ny", fm, w), (QStringList{"  x", "y"}));
    EXPECT_EQ(wrapText("", fm, w), (QStringList{""}));
    // Eight letters a line; the word's last piece takes the next word.
    const int eight = fm.horizontalAdvance("aaaaaaaa");
    // The long word starts on a line of its own, and its twenty letters are cut into 8, 8 and 4.
    // The last four with " b" make six characters, which fit into the width of eight.
    EXPECT_EQ(wrapText("x aaaaaaaaaaaaaaaaaaaa b", fm, eight),
              (QStringList{"x ", "aaaaaaaa", "aaaaaaaa", "aaaa b"}));
}

TEST(View, ModelChangesReachTheWidgets) {
    ViewHarness v;
    auto& f = v.h.form;
    f.ResumeOll.setCaption("Работа завершена");
    f.VarOtvet.addItem(" 1. Усилитель.");
    f.VarOtvet.addItem(" 2. Дешифратор.");
    // Marks the second line, as rows count from 0. The view has to carry over the selection as
    // well as the text, and must leave the first line unselected.
    f.VarOtvet.setSelected(1, true);
    f.ListDoc.setHeight(1000);
    EXPECT_EQ(dynamic_cast<LabelWidget*>(v.widget("ResumeOll"))->text(),
              QString("Работа завершена"));
    auto* list = v.widget<QListWidget>("VarOtvet");
    ASSERT_EQ(list->count(), 2);
    EXPECT_FALSE(list->item(0)->isSelected());
    EXPECT_TRUE(list->item(1)->isSelected());
    // The model's 1000 twips are 66.7 pixels, which round to 67.
    EXPECT_EQ(v.widget("ListDoc")->height(), 67);
    f.VarOtvet.clear();
    EXPECT_EQ(list->count(), 0);
}

TEST(View, TabOrderFollowsTheTable) {
    ViewHarness v;
    std::vector<const ControlLayout*> rows;
    for (const ControlLayout& row : layoutTable()) {
        // Keeps the controls the Tab key can stop at. Frames and labels are left out even if the
        // table numbers them.
        if (row.tabIndex >= 0 && row.kind != ControlKind::Frame && row.kind != ControlKind::Label) {
            rows.push_back(&row);
        }
    }
    // Tab indexes should differ between these rows: std::sort leaves the order of equal ones open,
    // and the expected list would then not be fixed.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->tabIndex < b->tabIndex; });
    QStringList expected;
    for (const ControlLayout* row : rows) expected << toQString(row->name);

    QStringList chain;
    // Qt's focus chain is circular, so the walk ends on coming back to this widget. Starting
    // elsewhere would rotate the names found and fail the comparison with the sorted table.
    QWidget* start = v.widget("Picture1");
    QWidget* w = start;
    do {
        const Control* c = v.view.controlFor(w);
        // A control built from several widgets can appear more than once in the chain; its name is
        // taken at the first one that accepts Tab and ignored afterwards.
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
    v.showActive();
    // Window activation is asynchronous, so the test waits for it before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v.view));
    QTest::keyClick(&v.view, Qt::Key_F1);
    EXPECT_TRUE(v.h.help.requests.empty());  // no help file named yet
    // This selection already asks for help once, so the request made by F1 is the second one, at
    // index 1.
    v.h.form.userSelect(v.h.form.Option7);
    QTest::keyClick(v.widget("Option7"), Qt::Key_F1);
    ASSERT_EQ(v.h.help.requests.size(), 2u);
    EXPECT_EQ(v.h.help.requests[1].context, 10);
}

}  // namespace
}  // namespace normodoc
