#include "qt/qt_services.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include "qt/conversions.h"
#include "window/layout.h"

#ifndef NORMODOC_RELATIVE_DATADIR
#define NORMODOC_RELATIVE_DATADIR "../share/normodoc"
#endif

namespace normodoc {

QMessageBox::Icon QtMessageBox::toQIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

void QtMessageBox::show(const std::string& text, const std::string& title, MessageIcon icon) {
    QMessageBox box(toQIcon(icon), toQString(title), toQString(text), QMessageBox::Ok,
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

QString findCaseInsensitive(const QDir& dir, const QString& bareName) {
    if (bareName.isEmpty() || bareName.contains(QLatin1Char('/')) ||
        bareName.contains(QLatin1Char('\\')) || bareName == QLatin1String(".") ||
        bareName == QLatin1String("..")) {
        return {};
    }
    const QString exact = dir.filePath(bareName);
    if (QFileInfo(exact).isFile()) return exact;
    const auto entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(bareName, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return {};
}

}  // namespace normodoc
