// Qt implementations of the message box, the screen and quitting.
#pragma once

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

}  // namespace normodoc
