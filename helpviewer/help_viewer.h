// The help viewer: one top-level window of the program, reused for every request,
// showing a topic of a compressed help file found by its bare name in the data
// directory. Beside the page: the file's contents, its keyword index and a find over
// the text of every topic. Problems with the file or the topic are shown in the
// viewer's window. The viewer reads the file and writes nothing.
#pragma once

#include <QDir>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "helpviewer/help_file.h"
#include "helpviewer/print_loader.h"
#include "platform/services.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPagedPaintDevice;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;

namespace normodoc {

class HelpBrowser;
class HelpWindow;

class QtHelpViewer : public HelpViewer {
  public:
    // The help files lie in dataDir; the printing module in one of printModuleDirs.
    explicit QtHelpViewer(QDir dataDir, QStringList printModuleDirs = normodoc::printModuleDirs());
    ~QtHelpViewer() override;

    void showTopic(const std::string& fileName, int context, const std::string& anchor) override;
    // The topic at its top.
    void showTopic(const std::string& fileName, int context) { showTopic(fileName, context, {}); }
    void showText(const std::string& fileName, const std::string& title,
                  const std::string& text) override;

    // The program's window: the viewer first opens on its screen, beside it where there
    // is room. Without one, on the primary screen.
    void setMainWindow(QWidget* window);

    // The viewer's window once a topic has been asked for, else null.
    HelpWindow* window() const { return window_; }

  private:
    HelpWindow* ensureWindow();
    // Makes fileName the window's help file, read again only when it has changed on
    // disk; on failure no file is shown and `error` says why.
    bool useHelpFile(const std::string& fileName, QString& error);

    QDir dataDir_;
    QStringList printModuleDirs_;
    std::shared_ptr<const HelpFile> file_;
    QPointer<HelpWindow> window_;
    QPointer<QWidget> mainWindow_;
};

class HelpWindow : public QWidget {
  public:
    // The printing module is looked for in printModuleDirs on the first print.
    explicit HelpWindow(QStringList printModuleDirs = normodoc::printModuleDirs());

    // The window the viewer first opens beside (see QtHelpViewer::setMainWindow).
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    // The file whose contents and index the window offers; null for none.
    void setHelpFile(std::shared_ptr<const HelpFile> file);
    // Shows a topic of the current file and brings the window to the front. With an
    // anchor that the page has, the page is scrolled to put it at the top, and the part
    // it begins (a heading with what follows up to the next heading of its rank, else
    // its paragraph) is marked and holds the text cursor; otherwise the page is at its
    // top.
    void showTopic(const QUrl& url);
    // Shows a problem report instead of a page and brings the window to the front.
    void showProblem(const QString& message);
    // Shows a page of its own, `title` over `text`, both plain text, and brings the
    // window to the front.
    void showText(const QString& title, const QString& text);

    // What the window shows: a topic's URL, or empty for a problem report.
    QUrl currentUrl() const;
    QTextBrowser* browser() const;
    // The text size of the page, in points.
    double zoom() const;
    // Prints the page on display.
    void printTo(QPagedPaintDevice& printer) const;

  protected:
    bool event(QEvent* event) override;

  private:
    void bringToFront();
    // The first size and place: on the main window's screen, beside the main window
    // where there is room for the whole tool bar, else at the screen's right edge.
    void place();
    // Keeps the frame inside the available area of its screen, made smaller where it
    // is larger; the place is kept where it fits.
    void keepOnScreen();
    QMargins frameMarginsNow() const;
    // After a change of size from `before`: the place in the page kept in view.
    void laidOutAgain(const QSize& before);
    // Marks the part of the page that the anchor begins, where the page has it.
    void markPlace(const QString& anchor);
    // Puts the text cursor at the anchor and the anchor at the top of the page, or
    // both at the top of the page when it has no such anchor.
    void scrollToPlace(const QString& anchor);
    // Leaves as much blank below the page's end as it takes to scroll `start` (its line
    // at `lineTop` within it, else its first) to the top of the page; none for an
    // invalid block.
    void padBelow(const QTextBlock& start, double lineTop = 0);
    // Scrolls the line that holds the document's `position` to the top of the page.
    void scrollToLine(int position);
    QTextBlock anchoredBlock(const QString& anchor) const;
    void fillContents();
    void fillIndex();
    void filterIndex(const QString& text);
    void openIndexItem();
    void runFind(const QString& text);
    void highlightFound(bool scroll);
    void pageShown(const QUrl& url);
    // Links in the window's link colour.
    void colourLinks();
    // A page that the browser opened itself (a link, back, forward).
    void followed(const QUrl& url);
    // The focus on the page, and a screen reader told to read from the caret.
    void readFromCaret();
    void refused(const QUrl& url);
    void updateActions();
    void zoomBy(int steps);
    void printPage();

    std::shared_ptr<const HelpFile> file_;
    PrintLoader printLoader_;
    HelpBrowser* browser_;
    QTabWidget* tabs_;
    QTreeWidget* contents_;
    QLineEdit* indexFilter_;
    QListWidget* index_;
    QLineEdit* findBox_;
    QLabel* findSummary_;
    QListWidget* findResults_;
    QLabel* notice_;
    QAction* back_;
    QAction* forward_;
    QAction* copy_;
    QToolBar* toolbar_;
    QPointer<QWidget> mainWindow_;
    // The marked part of the page and the hits of a find, drawn over the page.
    QList<QTextEdit::ExtraSelection> placeMarks_;
    bool problem_ = false;
    // Inside showTopic, which places the caret itself.
    bool opening_ = false;
    bool placed_ = false;
    // Shown for the first time, and not yet framed by the window manager.
    bool framing_ = false;
    double zoom_;
};

}  // namespace normodoc
