// Нормодок: starts the window, runs its load handler, shows it and hands over to the
// event loop.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <optional>

#include "app/qt_services.h"
#include "helpviewer/help_viewer.h"
#include "look/look.h"
#include "platform/system.h"
#include "platform/system_services.h"
#include "storage/bank_folder.h"
#include "storage/data_files.h"
#include "storage/postgres_database.h"
#include "storage/server_banks.h"
#include "storage/sqlite_database.h"
#include "view/main_view.h"
#include "view/network_wait.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
    // Before anything else: the installer finds a running program by this mark.
    normodoc::markProgramRunning();
    std::optional<QApplication> application;
    application.emplace(argc, argv);
    // A scale (the desktop's or QT_SCALE_FACTOR) at which the fixed window would not
    // fit the screen: the application is made again at the largest that fits, so
    // that the borderless window, which cannot be moved, is wholly on the screen.
    const QSize designSize(normodoc::kWindowWidth / normodoc::kTwipsPerPixel,
                           normodoc::kWindowHeight / normodoc::kTwipsPerPixel);
    if (const double factor = normodoc::fittingScaleFactor(designSize); factor > 0) {
        application.reset();
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'g', 6));
        application.emplace(argc, argv);
    }
    QApplication& app = *application;
    QApplication::setApplicationName(QStringLiteral("normodoc"));
    // Ties the window to the installed desktop entry (its icon and name in the task
    // list); the X window class stays "normodoc", the entry's StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.normodoc.Normodoc"));
    // The exit option and closing the main window end the program (MainView);
    // closing the help viewer does not.
    QApplication::setQuitOnLastWindowClosed(false);
    normodoc::applyApplicationLook(app);
    // Qt's own texts (context menus, the print dialog) in Russian, where installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    normodoc::QtHelpViewer help(normodoc::programDataDir());
    normodoc::QtMessageBox messages;
    normodoc::StandardRandom random;
    normodoc::SystemClock clock;
    normodoc::QtScreen screen;
    normodoc::QtApplication quit;
    // The document database: DOCUMENT.MDB in the data directory, or the table on the
    // PostgreSQL server that NORMODOC_DATABASE names (a libpq URI or keyword string).
    const std::string server = qEnvironmentVariable("NORMODOC_DATABASE").toStdString();
    normodoc::QtNetworkWait wait;
    normodoc::PostgresDatabase postgres(server, wait);
    normodoc::SqliteDatabase sqlite(normodoc::programDataDir());
    normodoc::Database& database = normodoc::isPostgresConnection(server)
                                       ? static_cast<normodoc::Database&>(postgres)
                                       : sqlite;
    // Question banks of the other topics, read when their topic is chosen.
    // On a server, the server's banks; the folder's only when it has none.
    normodoc::BankFolder folderBanks(normodoc::programDataDir());
    normodoc::ServerBanks serverBanks(postgres, folderBanks);
    normodoc::BankFiles& banks = normodoc::isPostgresConnection(server)
                                     ? static_cast<normodoc::BankFiles&>(serverBanks)
                                     : folderBanks;
    messages.holdUntilShown();
    // The table's panel is hidden at start: its table opens once the first frame is
    // shown, before any input.
    normodoc::MainForm form({help, messages, random, clock, screen, quit, database, &banks},
                            normodoc::MainForm::DataOpening::AfterFirstFrame);

    normodoc::MainView view(form, nullptr, normodoc::MainView::Creation::VisibleFirst);
    help.setMainWindow(&view);
    wait.showWaiting = [&view](const QString& text) { view.showWaiting(text); };
    messages.setWindow(&view);
    form.Form_Load();
    view.show();
    view.activateWindow();
    return QApplication::exec();
}
