// The help viewer on the compiled help file: its window and its navigation, and what
// it says about every state the help file can be in.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <functional>

#include "app/qt_services.h"
#include "helpviewer/help_viewer.h"
#include "helpviewer/print_loader.h"
#include "storage/data_files.h"
#include "support/directory_state.h"
#include "support/sqlite_files.h"
#include "support/windows_files.h"

namespace normodoc {
namespace {

// Cases copy from here and change their copies, so one that damages its help file leaves the
// others a good one.
const QString kBuildData = QStringLiteral(NORMODOC_BUILD_DATA_DIR);

// A data directory of its own with a copy of the compiled help file.
struct HelpDir {
    // Removed with its contents by QTemporaryDir's destructor, which runs after the body of
    // ~HelpDir.
    QTemporaryDir dir;
    std::shared_ptr<void> held;  // what a case keeps alive while the topic is asked for
    HelpDir() { QFile::copy(kBuildData + "/ALSN.hlp", path("ALSN.hlp")); }
    // Undoes what a case did to the directory before the members are destroyed: a folder without
    // its owner's permissions, or a file still held, could not be deleted.
    ~HelpDir() {
        held.reset();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef _WIN32
        // Windows refuses to delete a file that has the read-only attribute.
        testing::setReadOnlyAttribute(path("ALSN.hlp"), false);
#endif
    }
    QString path(const char* name) const {
        return dir.filePath(QString::fromLatin1(name));
    }
};

// Empty as long as no window exists, so a failed expectation can still print it.
QString shownText(const QtHelpViewer& viewer) {
    return viewer.window() ? viewer.window()->browser()->toPlainText() : QString();
}

// topLevelWidgets includes hidden windows, so a help window that was closed but kept is counted
// too.
int helpWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("HelpWindow")) ++n;
    }
    return n;
}

// A failed ASSERT returns from this helper alone and the caller goes on. The bytes reach the file
// when f is destroyed at the end.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Replaces one page of a help file with other HTML, as an author's mistake would.
void replacePage(const QString& helpFile, const char* page, const QByteArray& html) {
    {
        // A connection of its own inside a block: db and q must be gone before removeDatabase is
        // called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "page-editor");
        db.setDatabaseName(helpFile);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.prepare("UPDATE FileDataTable SET Data = ? WHERE Id = (SELECT FileId FROM "
                      "FileNameTable WHERE Name = ?)"));
        // The bytes are stored as given. A caller that wants a readable page passes it through
        // qCompress first; one that wants a broken page passes raw bytes.
        q.addBindValue(html);
        q.addBindValue(QString::fromLatin1(page));
        ASSERT_TRUE(q.exec());
        // An UPDATE that matches no row also succeeds, so the row count is what catches a misspelt
        // page name.
        ASSERT_EQ(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase("page-editor");
}

// Types text key by key, Cyrillic included.
void type(QWidget* widget, const QString& text) {
    // The character travels as the event's text and the key code stays unknown, so no keyboard
    // layout has to offer the letter.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template <typename T>
T* part(const QtHelpViewer& viewer, const char* name) {
    // Needs a window, so showTopic must have been called first. Gives null when no child has both
    // this name and this type.
    return viewer.window()->findChild<T*>(QString::fromLatin1(name));
}

// The viewer's window shown and active, as after a request from the program.
void showActive(QtHelpViewer& viewer, int context) {
    viewer.showTopic("ALSN.hlp", context);
    ASSERT_NE(viewer.window(), nullptr);
    viewer.window()->activateWindow();
    // Shortcuts and focus work only in an active window, so tests that press keys wait here first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.window()));
}

// Asks twice, closing the window in between, and expects the same HelpWindow object to come back
// with the new topic and title.
TEST(HelpViewer, OpensTopicsUnderEitherSpellingInOneReusedWindowWithTheProgramsIcon) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    // Taken before the first request, so windows that exist for other reasons do not disturb the
    // count.
    const int before = helpWindows();
    viewer.showTopic("Alsn.hlp", 10);
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(viewer.window()->isVisible());
    EXPECT_FALSE(viewer.window()->isModal());
    EXPECT_TRUE(viewer.window()->currentUrl().path().endsWith("topic10.html"));
    EXPECT_TRUE(shownText(viewer).contains("АЛСН и приборы безопасности"));
    EXPECT_EQ(viewer.window()->windowTitle(), QString("Справка — АЛСН и приборы безопасности"));
    EXPECT_FALSE(viewer.window()->windowIcon().pixmap(32, 32).isNull());
    HelpWindow* first = viewer.window();
    // Closing must hide the window and not destroy it: the pointer kept in first is compared after
    // the next request.
    viewer.window()->close();
    viewer.showTopic("ALSN.hlp", 140);
    EXPECT_EQ(viewer.window(), first);
    EXPECT_TRUE(viewer.window()->isVisible());
    EXPECT_EQ(viewer.window()->windowTitle(),
              QString("Справка — Правила технической эксплуатации железных дорог РФ"));
    EXPECT_EQ(helpWindows(), before + 1);
}

TEST(HelpViewer, AppliesTheStylesheetOfTheHelpFile) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    viewer.showTopic("ALSN.hlp", 10);
    // help.css makes the main heading x-large (the toolkit's own is xx-large) and gives
    // it no colour: the page's text colour is the palette's.
    const QTextBlock heading = viewer.window()->browser()->document()->firstBlock();
    ASSERT_EQ(heading.text().trimmed(), QString("АЛСН и приборы безопасности"));
    // Qt counts the keyword sizes from medium as 0, which makes x-large 2 and xx-large 3. A 3 here
    // would mean the stylesheet was not applied.
    EXPECT_EQ(heading.charFormat().property(QTextFormat::FontSizeAdjustment).toInt(), 2);
    EXPECT_FALSE(heading.charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

TEST(HelpViewer, ContentsAreGroupedAndOpenTheirTopics) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    viewer.showTopic("ALSN.hlp", 10);
    auto* tree = part<QTreeWidget>(viewer, "HelpContents");
    ASSERT_NE(tree, nullptr);
    QStringList groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) groups << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(groups,
              (QStringList{"АЛСН и приборы безопасности", "Пояснения к вопросам проверки знаний",
                           "Нормативные документы", "Банки вопросов других разделов"}));
    // The indexes 1 and 2 rely on the order of groups checked just above: explanations, then
    // documents.
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 9);
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 13);

    // Question 25 under its explanation topic; the document ТР-3 among the documents.
    QTreeWidgetItem* q25 = nullptr;
    // Questions lie two levels below their group, so the search goes through each topic's
    // children. q25 stays null if none has the text.
    for (int i = 0; i < tree->topLevelItem(1)->childCount(); ++i) {
        QTreeWidgetItem* topic = tree->topLevelItem(1)->child(i);
        for (int j = 0; j < topic->childCount(); ++j) {
            if (topic->child(j)->text(0) == "Вопрос 25") q25 = topic->child(j);
        }
    }
    ASSERT_NE(q25, nullptr);
    // Emitting the signal stands in for a click without needing the item expanded or scrolled into
    // view.
    emit tree->itemClicked(q25, 0);
    EXPECT_TRUE(viewer.window()->currentUrl().toString().endsWith("topic70.html#q25"));
    // The dot after the number keeps a longer one, such as ТР-30, from matching, and the recursive
    // flag is needed because documents are children of a group.
    const auto docs = tree->findItems("ТР-3.", Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(docs.size(), 1);
    emit tree->itemClicked(docs[0], 0);
    EXPECT_TRUE(viewer.window()->currentUrl().path().endsWith("topic620.html"));
    EXPECT_TRUE(shownText(viewer).contains("ТР-3"));
}

TEST(HelpViewer, IndexFiltersAsYouTypeAndOpensTheKeywordsTopic) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    viewer.showTopic("ALSN.hlp", 10);
    auto* filter = part<QLineEdit>(viewer, "HelpIndexFilter");
    auto* index = part<QListWidget>(viewer, "HelpIndex");
    ASSERT_TRUE(filter && index);
    // The filter hides lines and leaves them in the list, so count() alone would not show its
    // effect.
    auto visible = [&] {
        QStringList shown;
        for (int i = 0; i < index->count(); ++i) {
            if (!index->item(i)->isHidden()) shown << index->item(i)->text();
        }
        return shown;
    };
    // The unfiltered number of lines, against which each row below must show fewer.
    const qsizetype all = visible().size();
    struct Row {
        const char* typed;
        const char* first;  // the line Enter opens
        const char* page;
    };
    // The rows cover a different letter case, the beginning of a number, a part from its middle
    // and a long title cut short. Where several lines may match, first names the one Enter must
    // take.
    const Row rows[] = {
        {"вопрос 25", "Вопрос 25", "topic70.html#q25"},
        {"ЦРБ/16", "ЦРБ/162", "topic140.html"},
        {"1129у", "1129У", "topic1450.html"},
        {"шадрин", "ШАДРИН", "topic160.html"},
        {"телеграмма начальника заречной ж. д. № тр", "Телеграмма начальника Заречной ж. д. № ТР-3",
         "topic620.html"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // Without this the next text would be added to the last one, as in "вопрос 25ЦРБ/16".
        filter->clear();
        type(filter, QString::fromUtf8(r.typed));
        const QStringList shown = visible();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_LT(shown.size(), all);
        for (const QString& line : shown) EXPECT_TRUE(line.contains(r.typed, Qt::CaseInsensitive));
        EXPECT_EQ(shown.first(), QString::fromUtf8(r.first));
        // No line is selected by the test, so Enter has to open the first visible one by itself.
        QTest::keyClick(filter, Qt::Key_Return);
        EXPECT_TRUE(viewer.window()->currentUrl().toString().endsWith(r.page))
            << viewer.window()->currentUrl().toString().toStdString();
    }
    filter->clear();
    type(filter, "нет такого слова");
    EXPECT_TRUE(visible().isEmpty());
}

// Searching and opening are checked apart: typing fills the list and leaves the page unmarked, and
// opening a result shows its topic with the hits marked.
TEST(HelpViewer, FindListsTheTopicsWithTheHitInContextAndHighlightsIt) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    viewer.showTopic("ALSN.hlp", 10);
    auto* box = part<QLineEdit>(viewer, "HelpFindBox");
    auto* results = part<QListWidget>(viewer, "HelpFindResults");
    ASSERT_TRUE(box && results);

    // "Дозор" stands in the explanation of question 3 (topic 30) and nowhere in topic 10.
    type(box, "дозор");
    ASSERT_GE(results->count(), 1);
    // value(0) gives null instead of failing when the topic is not among the results, and the
    // assertion after it stops the test.
    QListWidgetItem* hit =
        results->findItems("Состав и назначение устройств АЛСН и УКБМ", Qt::MatchStartsWith)
            .value(0);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->text().contains("Дозор"));
    // Each line must carry the words found, so that the user sees why the topic is listed.
    for (int i = 0; i < results->count(); ++i)
        EXPECT_TRUE(results->item(i)->text().contains("дозор", Qt::CaseInsensitive));
    EXPECT_TRUE(viewer.window()->browser()->extraSelections().isEmpty());

    emit results->itemClicked(hit);
    EXPECT_TRUE(viewer.window()->currentUrl().path().endsWith("topic30.html"));
    const auto marks = viewer.window()->browser()->extraSelections();
    // With no marks the loop below would check nothing and pass.
    ASSERT_FALSE(marks.isEmpty());
    // The page may write the word with a capital, as in "Дозор", so marks are compared without
    // regard to case.
    for (const auto& mark : marks)
        EXPECT_EQ(mark.cursor.selectedText().compare("дозор", Qt::CaseInsensitive), 0);
    // Besides the marks, the text cursor must select a hit, so the caret stands at the found word.
    EXPECT_EQ(viewer.window()->browser()->textCursor().selectedText().toLower(), QString("дозор"));

    box->clear();
    type(box, "нет такого текста нигде");
    EXPECT_EQ(results->count(), 0);
    EXPECT_EQ(part<QLabel>(viewer, "HelpFindSummary")->text(), QString("Ничего не найдено."));
    // A search that finds nothing must also take away the marks left by the one before.
    EXPECT_TRUE(viewer.window()->browser()->extraSelections().isEmpty());
}

TEST(HelpViewer, FollowsLinksInsideTheHelpFileAndGoesBackAndForward) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    showActive(viewer, 10);
    HelpWindow* window = viewer.window();
    QTextBrowser* browser = window->browser();

    // The first link of topic 10 leads to the document ЦРБ/162 (topic 140).
    browser->setFocus();
    // The first Tab takes the focus to the page's first link, and Return follows it.
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    EXPECT_TRUE(window->currentUrl().path().endsWith("topic140.html"));
    EXPECT_EQ(viewer.window(), window);
    // A request from the program joins the same history as a followed link, which now reads 10,
    // 140, 620.
    viewer.showTopic("ALSN.hlp", 620);

    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(window->currentUrl().path().endsWith("topic140.html"));
    // From 620 the first Back gave 140 and this one gives 10; the two Forwards below pass 140
    // again and end at 620.
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(window->currentUrl().path().endsWith("topic10.html"));
    EXPECT_TRUE(window->windowTitle().endsWith("АЛСН и приборы безопасности"));
    QTest::keyClick(window, Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(window->currentUrl().path().endsWith("topic620.html"));
    EXPECT_TRUE(window->windowTitle().contains("ТР-3"));
    // The same from the tool bar, whose buttons say what they do in Russian.
    QAction* back = nullptr;
    for (QAction* a : window->actions()) {
        if (a->text() == "Назад") back = a;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->toolTip().startsWith("Назад"));
    // The history stands at 620 after the keys above, so one step back must give 140.
    back->trigger();
    EXPECT_TRUE(window->currentUrl().path().endsWith("topic140.html"));
}

// A prepared page tempts the viewer four ways: a web link, a link to a topic that does not exist,
// and a picture and a stylesheet from the disk.
TEST(HelpViewer, NeverFollowsALinkOutOfTheHelpFileNorFetchesFromOutside) {
    HelpDir data;
    // A picture and a stylesheet beside the help file, named by absolute file addresses.
    QImage(4, 4, QImage::Format_RGB32).save(data.path("outside.png"));
    // A green heading could come only from this sheet, so the colour tells at the end whether it
    // was read.
    writeFile(data.path("outside.css"), "h1 { color: #00ff00; }");
    const QString outsidePicture = QUrl::fromLocalFile(data.path("outside.png")).toString();
    const QString outsideSheet = QUrl::fromLocalFile(data.path("outside.css")).toString();
    // Addresses are absolute, so they point at files that do exist: if the viewer looked for them
    // on the disk, it would find them.
    replacePage(data.path("ALSN.hlp"), "topic10.html",
                qCompress(QString("<html><head><title>Ссылки</title>"
                                  "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                                  "<body><h1>Ссылки</h1>"
                                  "<p><a href=\"https://example.org/x.html\">наружу</a></p>"
                                  "<p><a href=\"topic999.html\">нет такой</a></p>"
                                  "<p><img src=\"%2\"></p></body></html>")
                              .arg(outsideSheet, outsidePicture)
                              .toUtf8()));
    // Taken after the page and the outside files are in place, so that any later difference comes
    // from the viewer.
    const auto before = testing::directoryState(data.dir.path());
    QtHelpViewer viewer{QDir(data.dir.path())};
    showActive(viewer, 10);
    QTextBrowser* browser = viewer.window()->browser();
    auto* notice = part<QLabel>(viewer, "HelpNotice");
    const QUrl page = viewer.window()->currentUrl();

    browser->setFocus();
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    EXPECT_EQ(viewer.window()->currentUrl(), page);
    EXPECT_TRUE(browser->toPlainText().contains("наружу"));
    // A refused link must leave no step in the history, or Back would seem to do nothing.
    EXPECT_FALSE(browser->isBackwardAvailable());
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains("за пределы справки")) << notice->text().toStdString();

    // The page was not reloaded, so Tab goes on from the first link to the second, the one to the
    // missing topic.
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Return);
    EXPECT_EQ(viewer.window()->currentUrl(), page);
    EXPECT_TRUE(notice->text().contains("topic999.html")) << notice->text().toStdString();
    EXPECT_EQ(testing::directoryState(data.dir.path()), before);

    QTextDocument* doc = browser->document();
    // A blank stands in for the picture.
    const QVariant picture = doc->resource(QTextDocument::ImageResource, QUrl(outsidePicture));
    EXPECT_EQ(picture.typeId(), QMetaType::QImage);
    // The file on the disk is 4 by 4, so another size shows that the image did not come from it.
    EXPECT_NE(picture.value<QImage>().size(), QSize(4, 4));
    EXPECT_NE(doc->firstBlock().charFormat().foreground().color(), QColor(0, 255, 0));
}

TEST(HelpViewer, ZoomScalesTheTextAndEscapeCloses) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    showActive(viewer, 30);
    HelpWindow* window = viewer.window();
    QTextDocument* doc = window->browser()->document();
    // Larger text makes taller lines and wraps into more of them, so the document's height
    // measures the zoom as the reader sees it.
    auto height = [&] { return doc->documentLayout()->documentSize().height(); };
    const double normal = height();

    QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(window->zoom(), 10.0);
    // The margin of 15 percent over two steps rules out a change that is mere rounding.
    EXPECT_GT(height(), normal * 1.15);
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    // Two presses undo the two steps up; the third goes below the starting size.
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(height(), normal);

    QWidget* viewport = window->browser()->viewport();
    const double before = height();
    // Qt gives wheel angles in eighths of a degree, and a common wheel notch is 120, so 240 is two
    // notches up.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(height(), before);
    QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
    // Ctrl+0 must restore the first size exactly, whatever mix of keys and wheel came before.
    EXPECT_DOUBLE_EQ(height(), normal);

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Escape hides the window as closing does, and the next request brings the same one back.
    viewer.showTopic("ALSN.hlp", 30);
    EXPECT_TRUE(window->isVisible());
}

TEST(HelpViewer, PrintsCopiesAndSpeaksRussian) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    showActive(viewer, 140);
    HelpWindow* window = viewer.window();

    QTemporaryDir out;
    QPrinter printer;
    // Output to a PDF file needs neither a printer nor a dialog.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath("page.pdf"));
    window->printTo(printer);
    QFile pdf(out.filePath("page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five characters, so an empty or broken output fails here.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    window->browser()->selectAll();
    QTest::keyClick(window->browser(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("ЦРБ/162"));

    // Every action of the window, and the page's own menu under Qt's Russian texts as
    // the program loads them.
    const QRegularExpression cyrillic("[А-Яа-яЁё]");
    // Two Latin letters in a row make a word; a single letter is let through.
    const QRegularExpression latinWord("[A-Za-z]{2,}");
    for (QAction* a : window->actions()) {
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(a->text().contains(cyrillic));
        EXPECT_TRUE(a->toolTip().contains(cyrillic));
    }
    QTranslator qtTexts;
    // Installed just around the making of the menu, because its texts are translated when it is
    // built. Other tests then run without the translator.
    ASSERT_TRUE(qtTexts.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QApplication::installTranslator(&qtTexts);
    std::unique_ptr<QMenu> menu(window->browser()->createStandardContextMenu(QPoint(5, 5)));
    QApplication::removeTranslator(&qtTexts);
    ASSERT_FALSE(menu->actions().isEmpty());
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        // Qt puts the shortcut after a tab in a menu text. Only the part before it is examined, or
        // the Latin "Ctrl" in Ctrl+C would count as an untranslated word.
        EXPECT_FALSE(a->text().section(QLatin1Char('\t'), 0, 0).contains(latinWord))
            << a->text().toStdString();
    }
}

// Once the event loop runs, hands the modal dialog on display to look, then closes it.
void closeModalSoon(std::function<void(QDialog*)> look) {
    // Call this before the key press that opens the dialog: exec() blocks the test, and the timer
    // fires inside the dialog's own event loop. If no dialog is up by then, look is not called and
    // the caller's variables keep their first values.
    QTimer::singleShot(0, [look = std::move(look)] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            look(dialog);
            // Rejecting ends exec(), which lets the blocked key press in the test return.
            dialog->reject();
        }
    });
}

// The print action loads the printing module on first use. From the build tree it
// opens the print dialog; without a usable module it says why in a message box, and
// the page stays. (On Windows the print dialog is the system's, which a test cannot
// close: there the module is loaded from the build tree directly.)
TEST(HelpViewer, PrintLoadsItsModuleOrSaysWhyNot) {
    HelpDir data;
#ifdef _WIN32
    {
        // Asks the loader itself for the entry point from the usual directories, without opening a
        // dialog.
        PrintLoader loader(printModuleDirs());
        QString problem;
        EXPECT_NE(loader.entry(problem), nullptr) << problem.toStdString();
        EXPECT_EQ(problem, QString());
    }
    const QString module = QStringLiteral("libnormodoc_print.dll");
    const QString noEntryLibrary = QStringLiteral("/platforms/qminimal.dll");
#else
    {
        QtHelpViewer viewer{QDir(data.dir.path())};
        showActive(viewer, 140);
        // Used just to tell whether the dialog was a QPrintDialog. The pointer outlives the
        // dialog, so it may be compared with null but not followed.
        const QWidget* shown = nullptr;
        QString title;
        closeModalSoon([&](QDialog* dialog) {
            shown = qobject_cast<QPrintDialog*>(dialog);
            title = dialog->windowTitle();
        });
        QTest::keyClick(viewer.window(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_NE(shown, nullptr) << title.toStdString();
        EXPECT_EQ(title, QStringLiteral("Печать раздела"));
    }
    const QString module = QStringLiteral("libnormodoc_print.so");
    const QString noEntryLibrary = QStringLiteral("/platforms/libqminimal.so");
#endif

    // One directory for each way of failing: nothing there, a file that is no library, and a
    // library without the wanted function.
    QTemporaryDir empty, notALibrary, noEntry;
    QFile junk(notALibrary.filePath(module));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared object\n");
    // Closed so that the text is on the disk before the loader reads it.
    junk.close();
    // A real Qt plugin under the module's name: it loads, but does not export normodoc_print.
    ASSERT_TRUE(QFile::copy(QLibraryInfo::path(QLibraryInfo::PluginsPath) + noEntryLibrary,
                            noEntry.filePath(module)));
    const struct {
        const char* name;
        QString dir;
        const char* says;
    } cases[] = {
#ifdef _WIN32
        {"no module", empty.path(), "не найден модуль печати libnormodoc_print.dll"},
#else
        {"no module", empty.path(), "не найден модуль печати libnormodoc_print.so"},
#endif
        {"not a library", notALibrary.path(), "не удалось загрузить модуль печати"},
        {"no entry", noEntry.path(), "нет функции normodoc_print"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument gives the directories searched for the module, so the one in the
        // build tree is not found instead.
        QtHelpViewer viewer{QDir(data.dir.path()), {c.dir}};
        showActive(viewer, 140);
        const QUrl page = viewer.window()->currentUrl();
        QString said;
        closeModalSoon([&said](QDialog* dialog) {
            // Stays empty if some other dialog or none appears, and then the check of the
            // beginning fails.
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) said = box->text();
        });
        QTest::keyClick(viewer.window(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(said.startsWith(QStringLiteral("Печать недоступна: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        // A failed print must leave the reader on the same topic, in a window still open.
        EXPECT_EQ(viewer.window()->currentUrl(), page);
        EXPECT_TRUE(viewer.window()->isVisible());
    }
}

// What the viewer says for every state of the help file and its directory, how long it
// takes to say it, and that it leaves the directory exactly as it was.
struct Situation {
    // Also becomes part of the test's name, for which GoogleTest accepts just letters, digits and
    // underscores, each name once.
    const char* name;
    // Puts the copied help file or its directory into the state under test. Null leaves the good
    // copy as it is.
    std::function<void(HelpDir&)> prepare;
    const char* asked;  // the bare name the program gives
    int context;
    // A piece long enough to tell this state's message from the others'; the rest of the wording
    // may change.
    const char* message;  // part of the message, or null when topic 10 is shown
    // Set where the state rests on permissions, which do not stop root: run as root, the file
    // would simply open.
    bool needsNonRoot = false;
    bool lockedByAnother = false;  // another program holds an exclusive lock meanwhile
};

// GoogleTest finds this by the argument's namespace, so it must stay beside Situation. Without it
// a failure would print the structure's raw bytes.
void PrintTo(const Situation& s, std::ostream* os) {
    *os << s.name;
}

class HelpFileSituations : public ::testing::TestWithParam<Situation> {};

// The order matters: prepare the state, take the lock, record the directory, and then ask for the
// topic.
TEST_P(HelpFileSituations, GiveTheirOwnMessageInTheViewerAtOnceAndChangeNothing) {
    const Situation& s = GetParam();
#ifndef _WIN32
    if (s.needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root reads any file";
#endif
    HelpDir data;
    // Another program holding an exclusive lock on the help file while the request runs.
    std::unique_ptr<testing::Locker> lock;
    if (s.prepare) s.prepare(data);
    if (s.lockedByAnother) {
        // The lock lives in this object, so it is held through the request and the checks of what
        // is shown.
        lock = std::make_unique<testing::Locker>(data.path("ALSN.hlp"), "BEGIN EXCLUSIVE;");
    }
    // Taken once the state and the lock are in place, so the comparison at the end covers what the
    // viewer did and not the preparation.
    const auto before = testing::directoryState(data.dir.path());

    QtHelpViewer viewer{QDir(data.dir.path())};
    QElapsedTimer timer;
    timer.start();
    viewer.showTopic(s.asked, s.context);
    const qint64 ms = timer.elapsed();
    RecordProperty("milliseconds", static_cast<int>(ms));
    // Reported, not judged: a loaded machine stretches any time. A wait on the lock
    // that never ends is the test's timeout.
    std::printf("[ situation ] %-28s %4lld ms\n", s.name, static_cast<long long>(ms));

    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(viewer.window()->isVisible());
    if (s.message == nullptr) {
        EXPECT_TRUE(viewer.window()->currentUrl().path().endsWith("topic10.html"))
            << shownText(viewer).toStdString();
    } else {
        // An error page has no address, which sets it apart from a topic whose text happens to
        // contain the same words.
        EXPECT_TRUE(viewer.window()->currentUrl().isEmpty());
        EXPECT_EQ(viewer.window()->windowTitle(), QString("Справка — ошибка"));
        EXPECT_TRUE(shownText(viewer).contains(QString::fromUtf8(s.message)))
            << shownText(viewer).toStdString();
        EXPECT_TRUE(shownText(viewer).contains(QDir::toNativeSeparators(data.dir.path())) ||
                    shownText(viewer).contains(s.asked))
            << "the message names the file";
    }
    lock.reset();
    // The viewer still exists here, so a temporary file that it keeps beside the help file while
    // open would be noticed.
    EXPECT_EQ(testing::directoryState(data.dir.path()), before);
}

#ifndef _WIN32
// Opening a FIFO for reading waits until someone opens it for writing, and here nobody does. The
// viewer has to learn the file's kind before opening it, or the test would hang.
void makeFifo(const QString& path) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}
#endif

// FIFOs, links and permissions are Linux's; Windows has its own rows: a file another
// program holds unshared, and the read-only attribute.

const Situation kSituations[] = {
    {"intact", nullptr, "Alsn.hlp", 10, nullptr},
    {"missing_file", [](HelpDir& d) { QFile::remove(d.path("ALSN.hlp")); }, "Alsn.hlp", 10,
     "Файл справки «ALSN.hlp» не найден в папке программы"},
    {"missing_topic", nullptr, "Alsn.hlp", 999, "нет раздела с номером 999"},
    {"lower_case_name", [](HelpDir& d) { QFile::rename(d.path("ALSN.hlp"), d.path("alsn.hlp")); },
     "ALSN.hlp", 10, nullptr},
    {"read_only_directory",
     [](HelpDir& d) { QFile::setPermissions(d.dir.path(), QFile::ReadOwner | QFile::ExeOwner); },
     "ALSN.hlp", 10, nullptr},
    {"locked", nullptr, "ALSN.hlp", 10, nullptr, false, true},
    {"empty_file", [](HelpDir& d) { writeFile(d.path("ALSN.hlp"), {}); }, "ALSN.hlp", 10, "пуст"},
    {"random_bytes",
     [](HelpDir& d) {
         QByteArray noise(8192, '\0');
         // A formula in place of a random generator gives the same bytes on every run. They begin
         // 13, 151, 38, which is not how an SQLite file starts.
         for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
         writeFile(d.path("ALSN.hlp"), noise);
     },
     "ALSN.hlp", 10, "не является файлом справки"},
    {"truncated",
     [](HelpDir& d) {
         QFile f(d.path("ALSN.hlp"));
         // Cutting at half the length keeps the beginning intact, so the file still looks like a
         // database and the loss shows in its size.
         ASSERT_TRUE(f.resize(f.size() / 2));
     },
     "ALSN.hlp", 10, "обрезан"},
    {"database_of_another_kind",
     [](HelpDir& d) {
         QFile::remove(d.path("ALSN.hlp"));
         // An SQLite database like the help file, but with other tables, so opening it succeeds
         // and its contents give it away.
         QFile::copy(kBuildData + "/DOCUMENT.MDB", d.path("ALSN.hlp"));
     },
     "ALSN.hlp", 10, "база данных другого вида"},
    {"page_that_does_not_unpack",
     [](HelpDir& d) {
         // The length is given because the bytes begin with a zero, at which a constructor without
         // it would stop.
         replacePage(d.path("ALSN.hlp"), "topic10.html", QByteArray("\x00\x00\x10\x00zzzz", 8));
     },
     "ALSN.hlp", 10, "страница «topic10.html» не распаковывается"},
#ifndef _WIN32
    {"fifo",
     [](HelpDir& d) {
         QFile::remove(d.path("ALSN.hlp"));
         makeFifo(d.path("ALSN.hlp"));
     },
     "ALSN.hlp", 10, "не обычный файл"},
    {"link_to_fifo",
     [](HelpDir& d) {
         QFile::remove(d.path("ALSN.hlp"));
         makeFifo(d.path("pipe"));
         // The link itself is no FIFO; the viewer must judge the file it leads to.
         QFile::link(d.path("pipe"), d.path("ALSN.hlp"));
     },
     "ALSN.hlp", 10, "не обычный файл"},
    {"dangling_link",
     [](HelpDir& d) {
         QFile::remove(d.path("ALSN.hlp"));
         // Nothing creates gone.hlp, so the link has no target, and the message must differ from
         // the one for a missing file.
         QFile::link(d.path("gone.hlp"), d.path("ALSN.hlp"));
     },
     "ALSN.hlp", 10, "ссылка на файл, которого нет"},
#endif
    {"directory",
     [](HelpDir& d) {
         QFile::remove(d.path("ALSN.hlp"));
         // The name is found in the listing, but it belongs to a folder.
         QDir(d.dir.path()).mkdir("ALSN.hlp");
     },
     "ALSN.hlp", 10, "папка, а не файл справки"},
#ifndef _WIN32
    {"unreadable", [](HelpDir& d) { QFile::setPermissions(d.path("ALSN.hlp"), {}); }, "ALSN.hlp",
     10, "не открывается: нет права на чтение", true},
    // A folder that may be listed but not entered, and one that may be entered but not
    // listed: there the exact spelling still opens, another cannot be looked for.
    {"folder_not_enterable",
     [](HelpDir& d) { QFile::setPermissions(d.dir.path(), QFile::ReadOwner | QFile::WriteOwner); },
     "ALSN.hlp", 10, "не открывается: нет права на доступ к папке", true},
    {"folder_not_listable_exact_name",
     [](HelpDir& d) { QFile::setPermissions(d.dir.path(), QFile::ExeOwner); }, "ALSN.hlp", 10,
     nullptr, true},
    {"folder_not_listable_other_spelling",
     [](HelpDir& d) { QFile::setPermissions(d.dir.path(), QFile::ExeOwner); }, "Alsn.hlp", 10,
     "«ALSN.hlp» не найден: нет права на чтение папки программы", true},
#else
    {"held_unshared",
     [](HelpDir& d) {
         // Kept in HelpDir because the hold must outlast this function and last through the
         // request. The shared pointer to void still destroys it as an UnsharedHold.
         d.held = std::make_shared<testing::UnsharedHold>(d.path("ALSN.hlp"));
         // If the hold was not gained, the file would open normally and the case would prove
         // nothing.
         ASSERT_TRUE(static_cast<testing::UnsharedHold*>(d.held.get())->held());
     },
     "ALSN.hlp", 10, "занят другой программой"},
    {"read_only_attribute",
     [](HelpDir& d) { ASSERT_TRUE(testing::setReadOnlyAttribute(d.path("ALSN.hlp"), true)); },
     "ALSN.hlp", 10, nullptr},
#endif
};

// Each row becomes a test of its own under its name, so a single state can be run or can fail
// alone.
INSTANTIATE_TEST_SUITE_P(HelpViewer, HelpFileSituations, ::testing::ValuesIn(kSituations),
                         [](const auto& info) { return std::string(info.param.name); });

// One viewer goes through three states of the file: present, removed, and put back. Each request
// must reflect the file as it is then, not what an earlier one read.
TEST(HelpViewer, ReadsTheFileAgainWhenItHasChanged) {
    HelpDir data;
    QtHelpViewer viewer{QDir(data.dir.path())};
    viewer.showTopic("ALSN.hlp", 10);
    EXPECT_FALSE(viewer.window()->currentUrl().isEmpty());
    QFile::remove(data.path("ALSN.hlp"));
    viewer.showTopic("ALSN.hlp", 10);
    EXPECT_TRUE(shownText(viewer).contains("не найден"));
    // QFile::copy does not overwrite, and it works here because the file was removed above.
    QFile::copy(kBuildData + "/ALSN.hlp", data.path("ALSN.hlp"));
    viewer.showTopic("ALSN.hlp", 140);
    EXPECT_TRUE(viewer.window()->currentUrl().path().endsWith("topic140.html"));
}

TEST(HelpViewer, FindsBareNamesOnlyInItsDirectory) {
    HelpDir data;
    const QDir dir(data.dir.path());
    // The result carries the spelling on the disk, not the one asked for.
    EXPECT_EQ(findCaseInsensitive(dir, "alsn.HLP"), data.path("ALSN.hlp"));
    // Anything with a folder in it is refused, so a name cannot lead out of the directory or down
    // into another.
    EXPECT_TRUE(findCaseInsensitive(dir, "../ALSN.hlp").isEmpty());
    EXPECT_TRUE(findCaseInsensitive(dir, "sub/ALSN.hlp").isEmpty());
    EXPECT_TRUE(findCaseInsensitive(dir, "").isEmpty());
    QString error;
    EXPECT_EQ(HelpFile::locate(dir, "alsn.HLP", error), data.path("ALSN.hlp"));
    // locate must refuse the same names as the plain search, and ".." too, which has no slash but
    // still names a folder.
    for (const char* name : {"../ALSN.hlp", "sub/ALSN.hlp", "", ".."}) {
        EXPECT_TRUE(HelpFile::locate(dir, name, error).isEmpty()) << name;
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace
}  // namespace normodoc
