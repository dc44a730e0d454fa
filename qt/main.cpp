// Нормодок: starts the window, runs its load handler, shows it and hands over to the
// event loop.
#include <QApplication>

#include "platform/system_services.h"
#include "qt/help_viewer.h"
#include "qt/look.h"
#include "qt/main_view.h"
#include "qt/qt_services.h"
#include "qt/sqlite_database.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("normodoc"));
    // Only Option11 ends the program; closing the help viewer does not.
    QApplication::setQuitOnLastWindowClosed(false);
    normodoc::applyApplicationLook(app);

    normodoc::QtHelpViewer help(normodoc::programDataDir());
    normodoc::QtMessageBox messages;
    normodoc::StandardRandom random;
    normodoc::SystemClock clock;
    normodoc::QtScreen screen;
    normodoc::QtApplication quit;
    normodoc::SqliteDatabase database(normodoc::programDataDir());
    normodoc::MainForm form({help, messages, random, clock, screen, quit, database});

    normodoc::MainView view(form, nullptr, normodoc::MainView::Creation::VisibleFirst);
    form.Form_Load();
    view.show();
    view.activateWindow();
    return QApplication::exec();
}
