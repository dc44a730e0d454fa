// The help viewer: one top-level window of the program, reused for every request,
// showing a topic of a compressed help file found by its bare name in the data
// directory. Beside the page: the file's contents, its keyword index and a find over
// the text of every topic. Problems with the file or the topic are shown in the
// viewer's window. The viewer reads the file and writes nothing.
#pragma once

#include <QDir>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "platform/services.h"
#include "qt/help_file.h"
#include "qt/print_loader.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPagedPaintDevice;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

namespace normodoc {

class HelpBrowser;
class HelpWindow;

class QtHelpViewer : public HelpViewer {
  public:
    // The help files lie in dataDir; the printing module in one of printModuleDirs.
    explicit QtHelpViewer(QDir dataDir, QStringList printModuleDirs = normodoc::printModuleDirs());
    ~QtHelpViewer() override;

    void showTopic(const std::string& fileName, int context) override;

    // The viewer's window once a topic has been asked for, else null.
    HelpWindow* window() const { return window_; }

  private:
    HelpWindow* ensureWindow();

    QDir dataDir_;
    QStringList printModuleDirs_;
    std::shared_ptr<const HelpFile> file_;
    QPointer<HelpWindow> window_;
};

class HelpWindow : public QWidget {
  public:
    // The printing module is looked for in printModuleDirs on the first print.
    explicit HelpWindow(QStringList printModuleDirs = normodoc::printModuleDirs());

    // The file whose contents and index the window offers; null for none.
    void setHelpFile(std::shared_ptr<const HelpFile> file);
    // Shows a topic of the current file and brings the window to the front.
    void showTopic(const QUrl& url);
    // Shows a problem report instead of a page and brings the window to the front.
    void showProblem(const QString& message);

    // What the window shows: a topic's URL, or empty for a problem report.
    QUrl currentUrl() const;
    QTextBrowser* browser() const;
    // The text size of the page, in points.
    double zoom() const;
    // Prints the page on display.
    void printTo(QPagedPaintDevice& printer) const;

  private:
    void bringToFront();
    void fillContents();
    void fillIndex();
    void filterIndex(const QString& text);
    void openIndexItem();
    void runFind(const QString& text);
    void highlightFound(bool scroll);
    void pageShown(const QUrl& url);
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
    bool problem_ = false;
    double zoom_;
};

}  // namespace normodoc
