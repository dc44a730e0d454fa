// The help viewer: one top-level window of the program, reused for every request,
// showing a topic of a compiled help file found by its bare name in the data
// directory. Problems with the file or the topic are shown in the viewer's window.
#pragma once

#include <QDir>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "platform/services.h"
#include "qt/qt_services.h"

class QHelpEngineCore;
class QTextBrowser;

namespace normodoc {

class HelpWindow;

class QtHelpViewer : public HelpViewer {
  public:
    // The help collection (kCollectionName) and the help files lie in dataDir.
    explicit QtHelpViewer(QDir dataDir);
    ~QtHelpViewer() override;

    void showTopic(const std::string& fileName, int context) override;

    // The viewer's window once a topic has been asked for, else null.
    HelpWindow* window() const { return window_; }

    static constexpr const char* kCollectionName = "normodoc.qhc";

  private:
    HelpWindow* ensureWindow();
    QString resolve(const QString& bareName) const;
    QHelpEngineCore* engine();

    QDir dataDir_;
    std::unique_ptr<QHelpEngineCore> engine_;
    QPointer<HelpWindow> window_;
};

class HelpWindow : public QWidget {
  public:
    HelpWindow();
    // The window's title names the topic; a problem report's says so.
    void showPage(const QString& html, QHelpEngineCore* engine, const QUrl& url);
    void showProblem(const QString& title, const QString& message);
    QTextBrowser* browser() const { return browser_; }
    // What the window shows: a topic's URL, or empty for a problem report.
    QUrl currentUrl() const { return url_; }

  private:
    QTextBrowser* browser_;
    QUrl url_;
};

}  // namespace normodoc
