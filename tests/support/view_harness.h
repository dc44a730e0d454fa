// The Qt view over a window wired to test doubles, after start-up.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPoint>
#include <QString>
#include <QTest>

#include "support/fakes.h"
#include "view/main_view.h"

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace normodoc::testing {

// Types text as key presses (QTest only knows Latin keys).
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

struct ViewHarness {
    Harness h;
    MainView view{h.form};
    ViewHarness() { h.form.Form_Load(); }
    template <class W = QWidget>
    W* widget(const char* name) {
        return view.findChild<W*>(QString::fromLatin1(name));
    }
    // A left click inside the control, as on a menu line or an option button.
    void click(const char* name) {
        QTest::mouseClick(widget(name), Qt::LeftButton, {}, QPoint(8, 8));
    }
    // Shown and active, so that keys reach it.
    void showActive() {
        view.show();
        QApplication::setActiveWindow(&view);
    }
};

}  // namespace normodoc::testing
