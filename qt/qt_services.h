// Qt implementations of the message box, the screen and quitting, and where the
// program's data files are found.
#pragma once

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/services.h"

namespace normodoc {

class QtMessageBox : public MessageBox {
  public:
    // From now on until `window` has been shown (set it with setWindow() once made),
    // a box (a data file missing at start) waits for the window: show() returns at
    // once, and the box comes over the shown window rather than alone on the screen.
    void holdUntilShown() { holding_ = true; }
    void setWindow(QWidget* window) { window_ = window; }
    void show(const std::string& text, const std::string& title, MessageIcon icon) override;
    static QMessageBox::Icon toQIcon(MessageIcon icon);

  private:
    struct Pending {
        std::string text, title;
        MessageIcon icon;
    };
    void showNow(const Pending& box);
    void showHeld();
    bool holding_ = false;
    QPointer<QWidget> window_;
    std::vector<Pending> pending_;
};

class QtScreen : public Screen {
  public:
    double widthTwips() override;
    double heightTwips() override;
};

class QtApplication : public Application {
  public:
    void quit() override;
};

// The program's own data directory: the installed one where the program runs from
// its installed place, otherwise the directory of the executable (a build tree).
// Never the current directory.
QDir programDataDir();

// Whether `name` is a bare file name: not empty, no separator, not "." or "..".
bool isBareFileName(const QString& name);

// Finds the entry of the directory with the bare name, the exact spelling first, then
// ignoring letter case, so that "Alsn.hlp" and "ALSN.hlp" name the same file. Entries
// of every kind count, so that a folder or a pipe of that name can be reported as what
// it is. Returns the full path, or empty (also for a name that is not bare).
QString findCaseInsensitive(const QDir& dir, const QString& bareName);

}  // namespace normodoc
