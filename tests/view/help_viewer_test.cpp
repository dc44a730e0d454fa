// The help viewer on the compiled help file, and its faults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "qt/help_viewer.h"
#include "qt/qt_services.h"

namespace normodoc {
namespace {

const QString kBuildData = QStringLiteral(NORMODOC_BUILD_DATA_DIR);

// Gives an empty array when the file can't be opened, so a file that vanishes between two calls
// shows up as a changed digest.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A data directory of its own with the compiled help and the collection.
struct HelpDir {
    // Removed with its contents when the struct is destroyed, so each test declares its HelpDir
    // before the viewer that reads from it.
    QTemporaryDir dir;
    HelpDir() { QFile::copy(kBuildData + "/ALSN.hlp", dir.filePath("ALSN.hlp")); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Empty while the viewer has no window yet, so a text check fails instead of dereferencing null.
QString shownText(const QtHelpViewer& viewer) {
    return viewer.window() ? viewer.window()->browser()->toPlainText() : QString();
}

int helpWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("HelpWindow")) ++n;
    }
    return n;
}

TEST(HelpViewer, OpensTopicTenUnderEitherSpellingInOneReusedWindow) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    // Top-level widgets belong to the whole process, so the test compares against this count
    // rather than expecting exactly one window.
    const int before = helpWindows();
    // The file on disk is ALSN.hlp, so this spelling opens only if case is ignored; the second
    // call uses the exact name and must land in the same window object.
    viewer.showTopic("Alsn.hlp", 10);
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(viewer.window()->isVisible());
    EXPECT_TRUE(viewer.window()->currentUrl().path().endsWith("topic10.html"));
    EXPECT_TRUE(shownText(viewer).contains("АЛСН и приборы безопасности"));
    EXPECT_EQ(viewer.window()->windowTitle(), QString("Справка — АЛСН и приборы безопасности"));
    HelpWindow* first = viewer.window();
    viewer.showTopic("ALSN.hlp", 10);
    EXPECT_EQ(viewer.window(), first);
    EXPECT_EQ(helpWindows(), before + 1);
    EXPECT_FALSE(viewer.window()->isModal());
}

TEST(HelpViewer, ReportsFaultsInItsOwnWindow) {
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer; each damages its own fresh
        // directory before the viewer is built.
        void (*spoil)(HelpDir&);
        int context;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", [](HelpDir& d) { QFile::remove(d.path("ALSN.hlp")); }, 10, "не найден"},
        {"corrupt file",
         [](HelpDir& d) {
             QFile f(d.path("ALSN.hlp"));
             // A failed ASSERT here leaves only the lambda, and the test body goes on.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The QFile destructor closes and flushes on return, so the viewer finds 4096
             // identical bytes in place of the help.
             f.write(QByteArray(4096, '\x5a'));
         },
         10, "повреждён"},
        {"missing topic", [](HelpDir&) {}, 999, "нет раздела с номером 999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpDir data;
        c.spoil(data);
        QtHelpViewer viewer{QDir(data.dir.path())};
        viewer.showTopic("Alsn.hlp", c.context);
        ASSERT_NE(viewer.window(), nullptr);
        EXPECT_TRUE(viewer.window()->isVisible());
        // An empty URL shows that no topic page was loaded and the window holds only the message.
        EXPECT_TRUE(viewer.window()->currentUrl().isEmpty());
        EXPECT_TRUE(shownText(viewer).contains(QString::fromUtf8(c.message)))
            << shownText(viewer).toStdString();
    }
}

TEST(HelpViewer, WritesNoFile) {
    HelpDir data;
    const QByteArray help = digest(data.path("ALSN.hlp"));
    {
        // The inner block destroys the viewer before the checks, so anything written on its
        // destruction would count too.
        QtHelpViewer viewer{QDir(data.dir.path())};
        viewer.showTopic("Alsn.hlp", 10);
        viewer.showTopic("Alsn.hlp", 999);
        viewer.showTopic("nothing.hlp", 10);
    }
    EXPECT_EQ(digest(data.path("ALSN.hlp")), help);
    // Hidden entries are listed as well, so a dot file left behind would fail the test.
    EXPECT_EQ(
        QDir(data.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList{"ALSN.hlp"}));
}

TEST(HelpViewer, FindsBareNamesOnlyInItsDirectory) {
    HelpDir data;
    const QDir dir(data.dir.path());
    // The result carries the spelling on disk, not the one asked for.
    EXPECT_EQ(findCaseInsensitive(dir, "alsn.HLP"), data.path("ALSN.hlp"));
    EXPECT_TRUE(findCaseInsensitive(dir, "../ALSN.hlp").isEmpty());
    EXPECT_TRUE(findCaseInsensitive(dir, "sub/ALSN.hlp").isEmpty());
    // An empty name must not resolve to the directory itself.
    EXPECT_TRUE(findCaseInsensitive(dir, "").isEmpty());
}

}  // namespace
}  // namespace normodoc
