// The help viewer's page as a screen reader meets it: a document whose caret the
// arrow keys move line by line, read from the caret on every opening, a link's topic
// told as it opens, the top line kept at the top through zooming; and the viewer in
// the desktop's colours while the main window keeps the design's.
#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <vector>

#include "helpviewer/help_viewer.h"
#include "look/look.h"
#include "support/view_harness.h"
#include "view/accessibility.h"

namespace normodoc {
namespace {

const QString kBuildData = QStringLiteral(NORMODOC_BUILD_DATA_DIR);

// What the page tells assistive technology while it lives, with the platform's
// accessibility on, as when a screen reader runs.
class PageListener {
  public:
    struct Told {
        QAccessible::Event event;
        QString name;  // for a change of name
        int caret;     // for a move of the caret
    };
    PageListener() : platform_(QGuiApplicationPrivate::platformIntegration()->accessibility()) {
        installAccessibility();
        wasActive_ = platform_->isActive();
        current_ = this;
        previous_ = QAccessible::installUpdateHandler(&PageListener::hear);
        platform_->setActive(true);
    }
    ~PageListener() {
        platform_->setActive(wasActive_);
        QAccessible::installUpdateHandler(previous_);
        current_ = nullptr;
    }
    PageListener(const PageListener&) = delete;
    PageListener& operator=(const PageListener&) = delete;

    std::vector<Told> told;

  private:
    static void hear(QAccessibleEvent* event) {
        if (current_ == nullptr || event->object() == nullptr ||
            event->object()->objectName() != QLatin1String("HelpBrowser"))
            return;
        Told t{event->type(), {}, -1};
        if (event->type() == QAccessible::NameChanged)
            t.name = event->accessibleInterface()->text(QAccessible::Name);
        if (event->type() == QAccessible::TextCaretMoved)
            t.caret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        current_->told.push_back(t);
    }
    static inline PageListener* current_ = nullptr;
    QPlatformAccessibility* platform_;
    QAccessible::UpdateHandler previous_ = nullptr;
    bool wasActive_ = false;
};

QAccessibleTextInterface* pageText(QTextBrowser* browser) {
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser);
    return page != nullptr ? page->textInterface() : nullptr;
}

QString lineAtCaret(QTextBrowser* browser) {
    QAccessibleTextInterface* text = pageText(browser);
    int start = -1, end = -1;
    return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
}

// The text of the line at the top of the page.
QString topLine(QTextBrowser* browser) {
    QTextCursor at = browser->cursorForPosition(QPoint(0, 1));
    at.movePosition(QTextCursor::StartOfLine);
    at.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    return at.selectedText();
}

struct ActiveViewer {
    QTemporaryDir dir;
    QtHelpViewer viewer{QDir(dir.path())};
    ActiveViewer() { QFile::copy(kBuildData + "/ALSN.hlp", dir.filePath("ALSN.hlp")); }
    HelpWindow* show(int context, const char* anchor = "") {
        viewer.showTopic("ALSN.hlp", context, anchor);
        HelpWindow* window = viewer.window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
};

// Question 4's explanation in topic 30, in a page narrow enough that its question
// takes two lines: the caret is on the heading, the first opening of all gave the page
// the focus, and each Down moves the caret one line as laid out, which it tells.
TEST(HelpPage, IsADocumentWhoseCaretTheArrowsMoveLineByLine) {
    PageListener listener;
    ActiveViewer a;
    a.viewer.showTopic("ALSN.hlp", 30, "q4");
    HelpWindow* window = a.viewer.window();
    window->resize(520, 400);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTextBrowser* browser = window->browser();
    EXPECT_EQ(QApplication::focusWidget(), browser);
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(browser);
    EXPECT_EQ(page->role(), QAccessible::Document);
    EXPECT_EQ(page->text(QAccessible::Name), QString("Состав и назначение устройств АЛСН и УКБМ"));
    ASSERT_NE(pageText(browser), nullptr);
    EXPECT_EQ(lineAtCaret(browser), QString("Вопрос 4\n"));
    // The attributes' run at the caret holds its whole line: a reader speaks a line
    // in pieces cut at the runs' ends.
    {
        QAccessibleTextInterface* text = pageText(browser);
        int lineStart = -1, lineEnd = -1, runStart = -1, runEnd = -1;
        text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &lineStart, &lineEnd);
        text->attributes(text->cursorPosition(), &runStart, &runEnd);
        EXPECT_LE(runStart, lineStart);
        EXPECT_GE(runEnd, lineEnd);
    }

    const QString question = QStringLiteral(
        "Какие устройства контроля бдительности машиниста устанавливаются на маневровых "
        "локомотивах?\n");
    listener.told.clear();
    QTest::keyClick(browser, Qt::Key_Down);
    const QString first = lineAtCaret(browser);
    QTest::keyClick(browser, Qt::Key_Down);
    const QString second = lineAtCaret(browser);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Какие устройства"))) << first.toStdString();
    EXPECT_LT(first.size(), question.size()) << "a paragraph read as one line";
    EXPECT_TRUE(question.startsWith(first + second) || (first + second).startsWith(question))
        << (first + second).toStdString();

    std::vector<int> moves;
    for (const auto& t : listener.told) {
        if (t.event == QAccessible::TextCaretMoved) moves.push_back(t.caret);
    }
    const int headingEnd = pageText(browser)->cursorPosition() - static_cast<int>(first.size());
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], headingEnd);
    EXPECT_EQ(moves[1], browser->textCursor().position());

    // And back up, the line before read from the text interface too.
    int start = -1, end = -1;
    QAccessibleTextInterface* text = pageText(browser);
    EXPECT_EQ(
        text->textBeforeOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
        first);
}

// Tab to the first link of topic 10 and Return: the page keeps the focus, is renamed
// after the topic it opens and told that the caret is at its top, where its heading is.
TEST(HelpPage, ALinkFollowedByKeyboardIsToldFromTheTopOfItsTopic) {
    ActiveViewer a;
    HelpWindow* window = a.show(10);
    QTextBrowser* browser = window->browser();
    ASSERT_EQ(QApplication::focusWidget(), browser);
    PageListener listener;
    QTest::keyClick(browser, Qt::Key_Tab);
    listener.told.clear();
    QTest::keyClick(browser, Qt::Key_Return);
    ASSERT_TRUE(window->currentUrl().path().endsWith("topic140.html"));

    const QString title = QStringLiteral("Правила технической эксплуатации железных дорог РФ");
    EXPECT_EQ(QApplication::focusWidget(), browser);
    EXPECT_EQ(browser->textCursor().position(), 0);
    const QString line = lineAtCaret(browser);
    EXPECT_TRUE(!line.isEmpty() && (title + "\n").startsWith(line)) << line.toStdString();
    int named = -1, moved = -1;
    for (int i = 0; i < static_cast<int>(listener.told.size()); ++i) {
        const PageListener::Told& t = listener.told[i];
        if (t.event == QAccessible::NameChanged && t.name == title) named = i;
        if (t.event == QAccessible::TextCaretMoved && t.caret == 0) moved = i;
    }
    EXPECT_GE(named, 0) << "the new topic's title is not told";
    EXPECT_GT(moved, named) << "the caret at the top is not told after the title";
}

// The explanation of question 26 at the top: zooming in three steps and out again
// keeps its heading's line at the top of the page.
TEST(HelpPage, ZoomKeepsTheTopLineAtTheTop) {
    ActiveViewer a;
    HelpWindow* window = a.show(70, "q26");
    QTextBrowser* browser = window->browser();
    ASSERT_EQ(topLine(browser), QString("Вопрос 26"));
    struct Step {
        Qt::Key key;
        int presses;
    };
    for (const Step& step : {Step{Qt::Key_Plus, 3}, Step{Qt::Key_Minus, 5}, Step{Qt::Key_0, 1}}) {
        const double before = window->zoom();
        for (int i = 0; i < step.presses; ++i)
            QTest::keyClick(window, step.key, Qt::ControlModifier);
        SCOPED_TRACE(std::to_string(before) + " to " + std::to_string(window->zoom()));
        EXPECT_NE(window->zoom(), before);
        EXPECT_EQ(topLine(browser), QString("Вопрос 26"));
    }
}

bool isDark(const QColor& c) {
    return c.lightnessF() < 0.3;
}
bool isLight(const QColor& c) {
    return c.lightnessF() > 0.7;
}

// A desktop with a dark theme at start: the viewer's page is light text on dark, its
// links in the theme's link colour, its marked place dark too; the main window keeps
// the design's grey.
TEST(HelpPage, FollowsADarkDesktopWhileTheMainWindowKeepsTheDesign) {
    const QPalette desktop = desktopPalette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    dark.setColor(QPalette::Highlight, QColor(0x3a, 0x6e, 0xa5));
    QApplication::setPalette(dark);
    applyApplicationLook(*qApp);
    {
        testing::ViewHarness v;
        v.view.show();
        ActiveViewer a;
        HelpWindow* window = a.show(70, "q26");
        QTextBrowser* browser = window->browser();

        const QImage page = browser->viewport()->grab().toImage();
        EXPECT_TRUE(isDark(page.pixelColor(page.width() - 3, page.height() - 3)));
        EXPECT_TRUE(isLight(browser->palette().color(QPalette::Text)));
        const QTextBlock heading = browser->textCursor().block();
        ASSERT_EQ(heading.text(), QString("Вопрос 26"));
        EXPECT_FALSE(heading.charFormat().hasProperty(QTextFormat::ForegroundBrush));
        const auto marks = browser->extraSelections();
        ASSERT_FALSE(marks.isEmpty());
        EXPECT_TRUE(isDark(marks[0].format.background().color()));

        a.show(10);
        bool link = false;
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isAnchor() || f.anchorHref().isEmpty()) continue;
                link = true;
                EXPECT_EQ(f.foreground().color(), QColor(0x8a, 0xb4, 0xf8))
                    << b.text().toStdString();
            }
        }
        EXPECT_TRUE(link);

        EXPECT_EQ(v.view.palette().color(QPalette::Window), QColor(192, 192, 192));
        const QImage main = v.view.grab().toImage();
        EXPECT_EQ(main.pixelColor(2, main.height() - 3), QColor(192, 192, 192));
        auto* box = v.view.findChild<QLineEdit*>();
        if (box != nullptr) EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::white));
    }
    QApplication::setPalette(desktop);
    applyApplicationLook(*qApp);
}

}  // namespace
}  // namespace normodoc
