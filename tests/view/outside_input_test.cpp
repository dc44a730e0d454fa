// Text and files from outside the program: a server's, a help file's or a folder's
// words are shown as they are, never as markup nor reordered by bidirectional
// controls, and a help topic gets its stylesheets and pictures from its help file
// only, opening nothing on disk.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "app/qt_services.h"
#include "helpviewer/help_viewer.h"
#include "look/plain_text.h"
#include "storage/bank_folder.h"
#include "storage/sqlite_database.h"
#include "support/sqlite_files.h"
#include "support/view_harness.h"
#include "view/widgets.h"

using namespace Qt::StringLiterals;

namespace normodoc {
namespace {

#ifdef _WIN32
// Every file of a directory that anyone reads, as the system shows it: a read changes
// the file's last access time (the first read after a write does, where the volume
// updates it at all; the watch's own test says whether it does). Windows shows no bare
// open.
class OpenWatch {
  public:
    explicit OpenWatch(const QString& dir) : dir_(dir) { times_ = accessTimes(); }

    // The names read since the last look.
    QStringList seen() {
        const std::map<QString, ULONGLONG> now = accessTimes();
        QStringList seen;
        for (const auto& [name, time] : now) {
            const auto before = times_.find(name);
            if (before == times_.end() || before->second != time) seen << name;
        }
        times_ = now;
        return seen;
    }

  private:
    std::map<QString, ULONGLONG> accessTimes() const {
        std::map<QString, ULONGLONG> times;
        for (const QString& name : QDir(dir_).entryList(QDir::Files | QDir::Hidden)) {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            const std::wstring path =
                QDir::toNativeSeparators(QDir(dir_).filePath(name)).toStdWString();
            if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
                times[name] = ULONGLONG{data.ftLastAccessTime.dwHighDateTime} << 32 |
                              data.ftLastAccessTime.dwLowDateTime;
            }
        }
        return times;
    }

    QString dir_;
    std::map<QString, ULONGLONG> times_;
};

// A named pipe that nothing writes to: reading it waits for ever. Past the deadline
// the watchdog closes its end, so that a reader stuck on it goes on (and fails)
// instead of hanging the test. On Windows opening a pipe does not wait, so any open
// at all counts.
class PipeWatchdog {
  public:
    PipeWatchdog(const QString& path, std::chrono::seconds deadline)
        : pipe_(CreateNamedPipeW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                 PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 0, 0,
                                 0, nullptr)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        EXPECT_NE(pipe_, INVALID_HANDLE_VALUE);
        overlapped_.hEvent = event_;
        if (!ConnectNamedPipe(pipe_, &overlapped_) && GetLastError() == ERROR_PIPE_CONNECTED) {
            fired_ = true;
        }
        thread_ = std::thread([this, deadline] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, deadline, [this] { return stopped_; })) closePipe();
        });
    }
    ~PipeWatchdog() { stop(); }
    // Whether a reader opened the pipe.
    bool stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (pipe_ != INVALID_HANDLE_VALUE && WaitForSingleObject(event_, 0) == WAIT_OBJECT_0) {
            fired_ = true;
        }
        closePipe();
        if (event_ != nullptr) CloseHandle(event_);
        event_ = nullptr;
        return fired_;
    }

  private:
    void closePipe() {
        if (pipe_ == INVALID_HANDLE_VALUE) return;
        CancelIoEx(pipe_, &overlapped_);
        DWORD got = 0;
        GetOverlappedResult(pipe_, &overlapped_, &got, TRUE);
        CloseHandle(pipe_);
        pipe_ = INVALID_HANDLE_VALUE;
    }

    HANDLE pipe_;
    HANDLE event_;
    OVERLAPPED overlapped_{};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};
#else
// Every file of a directory that anyone opens or reads, as the kernel reports it.
class OpenWatch {
  public:
    explicit OpenWatch(const QString& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS),
                  0);
    }
    ~OpenWatch() { close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The names opened or read since the last look.
    QStringList seen() {
        QStringList seen;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                seen << (event->len > 0 ? QFile::decodeName(event->name) : QStringLiteral("."));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

  private:
    int fd_;
};

// A pipe that nothing writes to: opening it for reading waits for ever. Past the
// deadline the watchdog opens its other end, again and again, so that a reader stuck
// on it goes on (and fails) instead of hanging the test.
class PipeWatchdog {
  public:
    PipeWatchdog(const QString& path, std::chrono::seconds deadline)
        : path_(QFile::encodeName(path)), thread_([this, deadline] { watch(deadline); }) {}
    ~PipeWatchdog() { stop(); }
    // Whether the deadline passed while a reader was waiting.
    bool stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

  private:
    void watch(std::chrono::seconds deadline) {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, deadline, [this] { return stopped_; })) return;
        while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopped_; })) {
            // Opens only while a reader waits on the other end.
            const int fd = open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                fired_ = true;
                close(fd);
            }
        }
    }

    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::atomic<bool> fired_ = false;
    std::thread thread_;
};
#endif

// The watch is not blind: a read of a file in the directory shows.
TEST(OutsideFiles, TheOpenWatchSeesARead) {
    QTemporaryDir dir;
    QFile file(dir.filePath("seen.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    OpenWatch watch(dir.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("text"));
    file.close();
    EXPECT_TRUE(watch.seen().contains(QStringLiteral("seen.txt")));
}

QByteArray png(QColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool hasColour(const QImage& image, QColor colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            if (rgb.pixelColor(x, y) == colour) return true;
        }
    }
    return false;
}

// One file of a help file; a titled one is also a line of its contents, and one with a
// help context number is a keyword of the index that the program can ask for.
struct HelpEntry {
    QString name;
    QByteArray data;
    QString title;
    int context = 0;
};

// Writes a help file of one namespace and folder, laid out as qhelpgenerator makes it.
void writeHelpFile(const QString& path, const std::vector<HelpEntry>& entries) {
    const QString connection = QStringLiteral("outside-input-help");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* statement :
             {"CREATE TABLE NamespaceTable (Id INTEGER PRIMARY KEY, Name TEXT)",
              "CREATE TABLE FolderTable (Id INTEGER PRIMARY KEY, NamespaceId INTEGER, Name TEXT)",
              "CREATE TABLE FileNameTable (FolderId INTEGER, Name TEXT, FileId INTEGER, Title "
              "TEXT)",
              "CREATE TABLE FileDataTable (Id INTEGER PRIMARY KEY, Data BLOB)",
              "CREATE TABLE IndexTable (Id INTEGER PRIMARY KEY, Name TEXT, Identifier TEXT, "
              "NamespaceId INTEGER, FileId INTEGER, Anchor TEXT)",
              "CREATE TABLE ContentsTable (Id INTEGER PRIMARY KEY, NamespaceId INTEGER, Data "
              "BLOB)",
              "INSERT INTO NamespaceTable VALUES (1, 'test.normodoc')",
              "INSERT INTO FolderTable VALUES (1, 1, 'doc')"}) {
            ASSERT_TRUE(q.exec(QString::fromLatin1(statement))) << statement;
        }
        QByteArray contents;
        QDataStream stream(&contents, QIODevice::WriteOnly);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const HelpEntry& e = entries[i];
            const int id = int(i) + 1;
            ASSERT_TRUE(q.prepare("INSERT INTO FileDataTable VALUES (?, ?)"));
            q.addBindValue(id);
            q.addBindValue(qCompress(e.data));
            ASSERT_TRUE(q.exec());
            ASSERT_TRUE(q.prepare("INSERT INTO FileNameTable VALUES (1, ?, ?, ?)"));
            q.addBindValue(e.name);
            q.addBindValue(id);
            q.addBindValue(e.title);
            ASSERT_TRUE(q.exec());
            if (e.context != 0) {
                ASSERT_TRUE(q.prepare("INSERT INTO IndexTable VALUES (?, ?, ?, 1, ?, '')"));
                q.addBindValue(id);
                q.addBindValue(e.title);
                q.addBindValue(QString::number(e.context));
                q.addBindValue(id);
                ASSERT_TRUE(q.exec());
            }
            if (!e.title.isEmpty()) stream << qint32(0) << e.name << e.title;
        }
        ASSERT_TRUE(q.prepare("INSERT INTO ContentsTable VALUES (1, 1, ?)"));
        q.addBindValue(contents);
        ASSERT_TRUE(q.exec());
    }
    QSqlDatabase::removeDatabase(connection);
}

// What Qt shows for `text` in a label of that format, or in a tooltip (Qt::AutoText):
// the text of the rendered document when Qt takes it for rich text.
QString shownAs(const QString& text, Qt::TextFormat format = Qt::AutoText) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// Links, pictures and headings in the documents of every label below `root`.
QStringList markupBelow(const QObject& root) {
    QStringList found;
    for (const QTextDocument* doc : root.findChildren<QTextDocument*>()) {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().headingLevel() > 0) found << "heading";
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.isAnchor()) found << "link " + f.anchorHref();
                if (f.isImageFormat()) found << "picture " + f.toImageFormat().name();
            }
        }
    }
    return found;
}

// Once the event loop runs, hands the message box on display to `look`, then closes it.
void lookAtMessageBoxSoon(std::function<void(QMessageBox&)> look) {
    QTimer::singleShot(0, [look = std::move(look)] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) ADD_FAILURE() << "no message box";
        if (box != nullptr) look(*box);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
}

// Markup that would be a live link, a picture read from disk and a heading.
QString markup(const QString& picture) {
    return QStringLiteral("<a href=\"file:///etc/passwd\">x</a><img src=\"%1\"><h1>Заголовок</h1>")
        .arg(QUrl::fromLocalFile(picture).toString());
}

TEST(OutsideText, AMessageBoxShowsAServersErrorLiterally) {
    QTemporaryDir outside;
    const QString picture = outside.filePath("p.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png(Qt::red));
    file.close();
    const QString text = QStringLiteral("ERROR:  relation \"x\" does not exist ") +
                         markup(picture) +
                         QStringLiteral("<img src=\"%1\">\n&lt; конец").arg(picture);
    OpenWatch watch(outside.path());

    bool looked = false;
    lookAtMessageBoxSoon([&](QMessageBox& box) {
        looked = true;
        box.grab();  // laid out and painted, pictures and all
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(shownAs(label->text(), label->textFormat()), text);
        for (const QLabel* l : box.findChildren<QLabel*>())
            EXPECT_FALSE(l->openExternalLinks()) << l->objectName().toStdString();
        EXPECT_EQ(markupBelow(box), QStringList());
    });
    QtMessageBox().show(text.toStdString(), "Ошибка", MessageIcon::Stop);
    EXPECT_TRUE(looked);
    EXPECT_EQ(watch.seen(), QStringList());
}

// Markup in a help file's titles and texts, in the folders where the printing module is
// looked for and in a listing's lines, through every place that shows them.
TEST(OutsideText, MarkupFromHelpFilesFoldersAndListingsStaysLiteral) {
    QTemporaryDir help;
    const QString title = markup("/tmp/p.png");
    writeHelpFile(help.filePath("help.hlp"),
                  {{"t.html",
                    "<html><body><p>Искомое &lt;a href=\"file:///etc/passwd\"&gt;x&lt;/a&gt; "
                    "слово.</p><p><a href=\"nope&lt;i&gt;x.html\">нет такой</a></p></body></html>",
                    title, 10}});
    const QString missingModules = QStringLiteral("/nonexistent/<b>печать</b>");
    QtHelpViewer viewer{QDir(help.path()), {missingModules}};
    viewer.showTopic("help.hlp", 10);
    HelpWindow* window = viewer.window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->currentUrl().fileName(), QString("t.html"));

    {
        SCOPED_TRACE("contents");
        auto* contents = window->findChild<QTreeWidget*>("HelpContents");
        ASSERT_EQ(contents->topLevelItemCount(), 1);
        EXPECT_EQ(contents->topLevelItem(0)->text(0), title);
        EXPECT_EQ(shownAs(contents->topLevelItem(0)->toolTip(0)), title);
    }
    {
        SCOPED_TRACE("find");
        window->findChild<QLineEdit*>("HelpFindBox")->setText("искомое");
        auto* results = window->findChild<QListWidget*>("HelpFindResults");
        ASSERT_EQ(results->count(), 1);
        EXPECT_TRUE(results->item(0)->text().startsWith(title));
        EXPECT_TRUE(shownAs(results->item(0)->toolTip())
                        .startsWith("Искомое <a href=\"file:///etc/passwd\">x</a>"))
            << results->item(0)->toolTip().toStdString();
    }
    {
        SCOPED_TRACE("link out of the file");
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->browser()->setFocus();
        QTest::keyClick(window->browser(), Qt::Key_Tab);
        QTest::keyClick(window->browser(), Qt::Key_Return);
        auto* notice = window->findChild<QLabel*>("HelpNotice");
        EXPECT_FALSE(notice->isHidden());
        EXPECT_TRUE(shownAs(notice->text(), notice->textFormat()).contains("«nope<i>x.html»"))
            << notice->text().toStdString();
    }
    {
        SCOPED_TRACE("printing module");
        QString said;
        lookAtMessageBoxSoon([&said](QMessageBox& box) {
            said = shownAs(box.text(), box.textFormat());
            EXPECT_EQ(markupBelow(box), QStringList());
        });
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        // The folder as the system writes paths.
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(missingModules))) << said.toStdString();
    }
    {
        SCOPED_TRACE("listing");
        testing::ViewHarness v;
        v.h.form.ListDoc.addItem(title.toStdString());
        auto* list = v.widget<QListWidget>("ListDoc");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(shownAs(list->item(0)->toolTip()), title);
    }
}

// A topic's pictures and stylesheets named by a path, a pipe, a file address or a path
// out of the help file's folder: the topic shows at once, with a blank in the
// picture's place and its own look, and nothing on disk is opened. Pictures in the
// help file or written into the page itself show.
TEST(HelpResources, OnlyTheHelpFileFeedsATopicAndNothingOnDiskIsOpened) {
    QTemporaryDir outside, help, out;
    const QString red = outside.filePath("red.png");
    const QString sheet = outside.filePath("green.css");
#ifdef _WIN32
    const QString pipe = QStringLiteral("//./pipe/normodoc-") +
                         QString::number(GetCurrentProcessId()) + QStringLiteral("-topic");
#else
    const QString pipe = outside.filePath("pipe");
#endif
    for (const auto& [path, bytes] :
         {std::pair{red, png(Qt::red)}, std::pair{sheet, QByteArray("h1 { color: #00ff00; }")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
#ifndef _WIN32
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
#endif
    // Qt would look for a relative name from the current directory, here one beside
    // the outside folder (on the same drive, on Windows).
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(out.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    const QString climbing = QDir::current().relativeFilePath(red);
    ASSERT_TRUE(climbing.startsWith("../")) << climbing.toStdString();

    const struct {
        const char* name;
        QString sheet;    // a stylesheet of the page, or empty
        QString picture;  // a picture on the page
        QColor shows;     // the colour of the picture when it shows
    } rows[] = {
        {"absolute path", sheet, red, {}},
        {"pipe", {}, pipe, {}},
        {"pipe, first as a stylesheet", pipe, pipe, {}},
        {"file address",
         QUrl::fromLocalFile(sheet).toString(),
         QUrl::fromLocalFile(red).toString(),
         {}},
        {"path out of the folder", {}, climbing, {}},
        {"in the help file", {}, "blue.png", Qt::blue},
        {"in the page", {}, "data:image/png;base64," + png(Qt::green).toBase64(), Qt::green},
    };
    std::vector<HelpEntry> entries{{"blue.png", png(Qt::blue), {}}};
    for (const auto& r : rows) {
        const QString link =
            r.sheet.isEmpty()
                ? QString()
                : QString("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">").arg(r.sheet);
        const QString page =
            QString(
                "<html><head>%1</head><body><h1>Картинка</h1><p><img src=\"%2\"></p></body>"
                "</html>")
                .arg(link, r.picture);
        const int n = int(entries.size());
        entries.push_back({QString("t%1.html").arg(n), page.toUtf8(), r.name, n});
    }
    writeHelpFile(help.filePath("help.hlp"), entries);

    OpenWatch watch(outside.path());
    QtHelpViewer viewer{QDir(help.path())};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        PipeWatchdog watchdog(pipe, std::chrono::seconds(5));
        viewer.showTopic("help.hlp", int(i) + 1);
        ASSERT_NE(viewer.window(), nullptr);
        QTextBrowser* browser = viewer.window()->browser();
        const QImage shot = browser->viewport()->grab().toImage();
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("page.pdf"));
        viewer.window()->printTo(printer);
        EXPECT_FALSE(watchdog.stop()) << "the viewer waited on the pipe";
        EXPECT_EQ(watch.seen(), QStringList());

        EXPECT_EQ(viewer.window()->currentUrl().fileName(), QString("t%1.html").arg(i + 1));
        EXPECT_FALSE(hasColour(shot, Qt::red));
        if (rows[i].shows.isValid()) {
            EXPECT_TRUE(hasColour(shot, rows[i].shows));
        }
        const QTextBlock heading = browser->document()->firstBlock();
        EXPECT_EQ(heading.text(), QString("Картинка"));
        EXPECT_NE(heading.charFormat().foreground().color(), QColor(0, 255, 0));
    }
}

// ---- Bidirectional controls. Each of them shown would make the text read as other
// words: U+202E (RLO) before "вонавИ" shows «Иванов», before "ЦРБ/162" «261/БРЦ». The
// user sees the letters in the order stored instead; other letters, Arabic and
// Hebrew ones too, stay as they are.

// The controls that the text of `text` still holds, as code points.
QStringList controlsIn(const QString& text) {
    QStringList found;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
            u == 0x200F || u == 0x061C)
            found << QString::number(u, 16);
    }
    return found;
}

// A long text is looked through in blocks: a control is found wherever it stands, and
// text without one comes back as it was.
TEST(DirectionControls, AreTakenOutAtAnyPlaceOfALongText) {
    const QString letters(200, QChar(u'ж'));
    EXPECT_EQ(withoutBidiControls(letters), letters);
    for (qsizetype at = 0; at <= letters.size(); ++at) {
        QString text = letters;
        text.insert(at, QChar(0x202E));
        EXPECT_EQ(withoutBidiControls(text), letters) << at;
    }
}

// A record's fields from the document file, as browse mode shows them.
TEST(DirectionControls, RecordFieldsFromAFileShowInTheOrderStored) {
    struct Field {
        const char* label;
        QString stored, shown;
    };
    const Field fields[] = {
        {"NumLab", u"\u202EЦРБ/162"_s, u"ЦРБ/162"_s},
        {"NameLab", u"Инструкция \u202D\u202EвонавИ\u202C\u202C И.И."_s,
         u"Инструкция вонавИ И.И."_s},
        {"ShefLab", u"\u2067вонавИ\u2069 \u200FИ.\u200EИ.\u061C"_s, u"вонавИ И.И."_s},
        {"TextLab", u"\u202Bпп. 1/2\u202C, \u2066٣\u2069 и \u2068מסמך\u2069 مرحبا"_s,
         u"пп. 1/2, ٣ и מסמך مرحبا"_s},
    };
    QTemporaryDir dir;
    auto quoted = [](const QString& s) { return "'" + s + "'"; };
    testing::runSql(dir.filePath("DOCUMENT.MDB"),
                    {testing::kDocumentTable,
                     QStringLiteral("INSERT INTO AllDocument VALUES (%1, %2, %3, %4, '1995-04-24')")
                         .arg(quoted(fields[0].stored), quoted(fields[1].stored),
                              quoted(fields[3].stored), quoted(fields[2].stored))});
    testing::Doubles d;
    SqliteDatabase database{QDir(dir.path())};
    MainForm form(d.services(nullptr, &database));
    MainView view(form);
    form.Form_Load();
    view.show();
    form.userSelect(form.Option10);
    ASSERT_TRUE(d.messages.shown.empty()) << d.messages.shown.front().text;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.label);
        auto* label = view.findChild<LabelWidget*>(QString::fromLatin1(f.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), f.shown);
        EXPECT_EQ(label->lines().join(QLatin1Char(' ')), f.shown);
    }
}

// A server's words and the names it quotes, in the box that tells of its error.
TEST(DirectionControls, AServersErrorInABoxShowsNoControl) {
    const QString text =
        u"FATAL:  password authentication failed for user "
        "\"\u202Eвонави\"\n\u2067ошибка\u2069 \u200F28P01"_s;
    QString said, title;
    lookAtMessageBoxSoon([&](QMessageBox& box) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        said = label->text();
        title = box.windowTitle();
    });
    QtMessageBox().show(text.toStdString(), "\u202Eсервер", MessageIcon::Stop);
    EXPECT_EQ(said, u"FATAL:  password authentication failed for user \"вонави\"\nошибка 28P01"_s);
    EXPECT_EQ(title, u"сервер"_s);
}

// A bank file's question, answers, title and feedback, and its name in the box that
// leaves it out: kp<RLO>txt.gift would read as «kptfig.txt».
TEST(DirectionControls, ABankFilesTextsAndNameShowInTheOrderStored) {
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("banks")));
    QByteArray text = "$CATEGORY: Колесные пары\n\n";
    for (int n = 1; n <= 5; ++n) {
        text += QStringLiteral(
                    "::\u202EНазвание %1::Кто \u202EвонавИ\u202C? (%1) {=\u202Eондерв "
                    "~Неверно\u200F 1/2 ####\u2067Пояснение\u2069 \u202B%1\u202C}\n\n")
                    .arg(n)
                    .toUtf8();
    }
    for (const auto& [name, bytes] :
         {std::pair{u"kp.gift"_s, text},
          std::pair{u"kp\u202Etxt.gift"_s,
                    QByteArray("$CATEGORY: Колесные пары\n\nОдин {=1}\n")}}) {
        QFile file(data.filePath("banks/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    BankFolder banks{QDir(data.path())};
    QtHelpViewer viewer{QDir(QStringLiteral(NORMODOC_BUILD_DATA_DIR))};
    QtMessageBox messages;
    testing::Doubles d;
    MainForm form({viewer, messages, d.random, d.clock, d.screen, d.app, d.database, &banks});
    MainView view(form);
    messages.setWindow(&view);
    form.Form_Load();
    viewer.setMainWindow(&view);
    view.show();
    QApplication::setActiveWindow(&view);

    QTest::mouseClick(view.findChild<QWidget*>("Option12"), Qt::LeftButton, {}, QPoint(8, 8));
    auto* topic = view.findChild<QComboBox*>("Razdel");
    for (int i = 0; i < 3; ++i) QTest::keyClick(topic, Qt::Key_Down);
    QString said;
    lookAtMessageBoxSoon([&](QMessageBox& box) { said = box.text(); });
    QTest::keyClick(topic, Qt::Key_Down);
    ASSERT_EQ(topic->currentText(), QStringLiteral("Колесные пары"));
    const QString named = QStringLiteral("Файл «%1%2kptxt.gift», строка 3: ")
                              .arg(QString::fromStdString(banks.folder()), QDir::separator());
    EXPECT_TRUE(said.contains(named)) << said.toStdString();
    EXPECT_EQ(controlsIn(said), QStringList());

    auto* question = view.findChild<QTextEdit*>("Vopros");
    const QRegularExpressionMatch asked =
        QRegularExpression(QStringLiteral("^  Кто вонавИ\\? \\((\\d)\\)$"))
            .match(question->toPlainText());
    ASSERT_TRUE(asked.hasMatch()) << question->toPlainText().toStdString();
    const QString n = asked.captured(1);
    EXPECT_EQ(controlsIn(question->toolTip()), QStringList());
    auto* list = view.findChild<QListWidget*>("VarOtvet");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), u" 1. ондерв"_s);
    EXPECT_EQ(list->item(1)->text(), u" 2. Неверно 1/2"_s);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QTest::keyClick(list, Qt::Key_Return);
    HelpWindow* window = viewer.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Справка — Название "_s + n);
    EXPECT_EQ(window->browser()->toPlainText(),
              QStringLiteral("Название %1\n\nПояснение %1").arg(n));
}

// A help page: the controls as characters, as references of every form and in a
// title attribute, in the page's title and in the contents; a paragraph or table
// marked right to left.
TEST(DirectionControls, AHelpPageShowsNoControlAndTakesItsDirectionFromItsLetters) {
    struct Paragraph {
        QString html, shown;
        Qt::LayoutDirection direction;
    };
    const Paragraph paragraphs[] = {
        {u"<p>\u202EвонавИ</p>"_s, u"вонавИ"_s, Qt::LeftToRight},
        {u"<p>Номер &#x202E;ЦРБ/162&#x202c; и &#8238;вонавИ&#8236;</p>"_s,
         u"Номер ЦРБ/162 и вонавИ"_s, Qt::LeftToRight},
        {u"<p>&lrm;1/2&rlm; &#X61C;3&#x2067;4&#x2069;</p>"_s, u"1/2 34"_s, Qt::LeftToRight},
        {u"<p dir=\"rtl\">БРЦ/261</p>"_s, u"БРЦ/261"_s, Qt::LeftToRight},
        {u"<p dir=\"rtl\">שלום, Иванов</p>"_s, u"שלום, Иванов"_s, Qt::RightToLeft},
        // Unmarked, a paragraph is the window's way round; the Arabic word stays right
        // to left within it.
        {u"<p>مرحبا Иванов</p>"_s, u"مرحبا Иванов"_s, Qt::LeftToRight},
        {u"<p><span title=\"\u202EвонавИ\">один</span> <a href=\"#x\" "
         "title=\"<b>&#x202E;вонавИ</b>\">два</a> <span title='<i>&#x202E;вонавИ</i>'>три"
         "</span></p>"_s,
         u"один два три"_s, Qt::LeftToRight},
    };
    QString body;
    for (const Paragraph& p : paragraphs) body += p.html;
    body += u"<table dir=\"rtl\"><tr><td>Номер</td><td>Название</td></tr></table>"_s;
    QTemporaryDir help;
    writeHelpFile(help.filePath("help.hlp"),
                  {{"t.html",
                    (u"<html><head><title>&#x202E;вонавИ\u200F</title></head><body>"_s + body +
                     u"</body></html>"_s)
                        .toUtf8(),
                    u"\u202EвонавИ"_s, 10}});
    QtHelpViewer viewer{QDir(help.path())};
    viewer.showTopic("help.hlp", 10);
    HelpWindow* window = viewer.window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->currentUrl().fileName(), QString("t.html"));
    EXPECT_EQ(window->windowTitle(), u"Справка — вонавИ"_s);
    auto* contents = window->findChild<QTreeWidget*>("HelpContents");
    ASSERT_EQ(contents->topLevelItemCount(), 1);
    EXPECT_EQ(contents->topLevelItem(0)->text(0), u"вонавИ"_s);
    EXPECT_EQ(shownAs(contents->topLevelItem(0)->toolTip(0)), u"вонавИ"_s);

    QTextDocument* doc = window->browser()->document();
    QTextBlock block = doc->begin();
    for (const Paragraph& p : paragraphs) {
        SCOPED_TRACE(p.html.toStdString());
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.text(), p.shown);
        EXPECT_EQ(block.textDirection(), p.direction);
        block = block.next();
    }
    QStringList tips;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString tip = it.fragment().charFormat().toolTip();
            if (!tip.isEmpty()) tips << shownAs(tip);
        }
    }
    // A title attribute is plain text, as a browser shows it. Qt decodes references in
    // one between double quotes only.
    EXPECT_EQ(tips, (QStringList{u"вонавИ"_s, u"<b>вонавИ</b>"_s, u"<i>&#x202E;вонавИ</i>"_s}));
    const QList<QTextFrame*> frames = doc->rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames[0]);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->format().layoutDirection(), Qt::RightToLeft);

    window->findChild<QLineEdit*>("HelpFindBox")->setText(u"Номер"_s);
    auto* results = window->findChild<QListWidget*>("HelpFindResults");
    ASSERT_EQ(results->count(), 1);
    EXPECT_TRUE(results->item(0)->text().startsWith(u"вонавИ ("_s))
        << results->item(0)->text().toStdString();
    EXPECT_EQ(controlsIn(results->item(0)->text()), QStringList());
    EXPECT_EQ(controlsIn(shownAs(results->item(0)->toolTip())), QStringList());
}

}  // namespace
}  // namespace normodoc
