#include "qt/qt_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "qt/look.h"
#include "window/layout.h"

#ifndef NORMODOC_RELATIVE_DATADIR
#define NORMODOC_RELATIVE_DATADIR "../share/normodoc"
#endif

namespace normodoc {

void QtMessageBox::show(const std::string& text, const std::string& title, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Information,
                    toQString(title), toQString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

double QtScreen::widthTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() * double(kTwipsPerPixel) : 0.0;
}

double QtScreen::heightTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() * double(kTwipsPerPixel) : 0.0;
}

void QtApplication::quit() {
    QCoreApplication::exit(0);
}

QDir programDataDir() {
    const QDir binDir(QCoreApplication::applicationDirPath());
    const QDir installed(binDir.filePath(QStringLiteral(NORMODOC_RELATIVE_DATADIR)));
    if (installed.exists()) return QDir(installed.canonicalPath());
    return binDir;
}

}  // namespace normodoc
