/*
 * Opens a compressed Qt help file, an SQLite database, and loads all that it serves into memory:
 * pages, keywords, context numbers and the table of contents. HelpFile::open first has refusalOf
 * check the file itself, then HelpFileReader copies the tables into the object, and last the order
 * of topics is worked out; the database is closed by then, so later calls read memory only. Pages
 * are keyed by their cleaned name inside the folder, and urlOf and nameOf turn such a name into an
 * address and back. Find builds the plain text of the topics at its first use and keeps it.
 */
#include "helpviewer/help_file.h"

#include <QDataStream>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>

#include "platform/system.h"
#include "storage/data_files.h"
#include "storage/sqlite_reader.h"

namespace normodoc {
namespace {

// Written by urlOf and required by nameOf, so both must go on using the same scheme.
const QString kScheme = QStringLiteral("qthelp");

// An SQLite file starts with this header; its first 100 bytes describe the file.
constexpr char kSqliteMagic[] = "SQLite format 3";
// The fields read from the header end at byte 96 (four bytes from offset 92), so a header of full
// length covers them all.
constexpr int kSqliteHeaderSize = 100;

// zlib cannot expand data by more than about 1:1032; a larger claimed size is damage.
constexpr qint64 kMaxExpansion = 1100;

// The caller must make sure that four bytes are there; `p` needs no alignment.
quint32 bigEndian32(const char* p) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(p));
}

// The text of a page for finding: tags dropped (inline ones without a gap, others as a
// blank), the head, scripts and styles left out, character references decoded.
QString entity(QStringView name) {
    // Names are matched with their case. One that is not listed gives an empty string, which makes
    // htmlText keep the reference as it was written.
    static const QHash<QString, QChar> named = {{"amp", '&'},
                                                {"lt", '<'},
                                                {"gt", '>'},
                                                {"quot", '"'},
                                                {"apos", '\''},
                                                {"nbsp", QChar(0x00A0)},
                                                {"laquo", QChar(0x00AB)},
                                                {"raquo", QChar(0x00BB)},
                                                {"mdash", QChar(0x2014)},
                                                {"ndash", QChar(0x2013)},
                                                {"hellip", QChar(0x2026)},
                                                {"shy", QChar(0x00AD)},
                                                {"copy", QChar(0x00A9)},
                                                {"deg", QChar(0x00B0)},
                                                {"sect", QChar(0x00A7)},
                                                {"numero", QChar(0x2116)},
                                                {"bdquo", QChar(0x201E)},
                                                {"ldquo", QChar(0x201C)},
                                                {"rdquo", QChar(0x201D)}};
    // Both numeric forms end here: "#65" and "#x41" give "A". A lone "#" leaves nothing to
    // convert, so `ok` stays false and the result is empty.
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF) return {};
        // A code above 0xFFFF takes two QChars, which is why the function returns a string and not
        // one character.
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    }
    const auto it = named.constFind(name.toString());
    return it == named.cend() ? QString() : QString(*it);
}

// Inline tags leave no gap in the text, so a word with one letter in bold is still found as one
// word.
bool isInlineTag(QStringView tag) {
    static const QSet<QString> inlineTags = {"a",    "b",   "i",   "u",      "em",    "strong",
                                             "span", "sub", "sup", "font",   "small", "big",
                                             "code", "tt",  "s",   "strike", "abbr",  "q"};
    return inlineTags.contains(tag.toString().toLower());
}

// Goes through the page once, copying what lies outside tags. The only state between steps is
// `skipUntil`: while it is set, characters are dropped until the matching closing tag.
QString htmlText(const QString& html) {
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    QString skipUntil;  // the closing tag of an element whose content is no text
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype end = html.indexOf(u'>', i + 1);
            // A "<" that is never closed ends the text; what follows it is dropped.
            if (end < 0) break;
            QStringView tag = QStringView(html).mid(i + 1, end - i - 1);
            const bool closing = tag.startsWith(u'/');
            if (closing) tag = tag.mid(1);
            // The name is the whole leading run of letters and digits: "br/" gives "br", and
            // "header" is not taken for "head". A comment or doctype gives an empty name, which is
            // not inline and so leaves a blank.
            qsizetype len = 0;
            while (len < tag.size() && (tag[len].isLetterOrNumber())) ++len;
            const QString name = tag.left(len).toString().toLower();
            if (!skipUntil.isEmpty()) {
                // Only the closing tag of the element that began the skipping ends it, so a title
                // or script inside the head does not end the skipping early.
                if (closing && name == skipUntil) skipUntil.clear();
            } else if (!closing && (name == u"head" || name == u"script" || name == u"style" ||
                                    name == u"title")) {
                skipUntil = name;
            } else if (!isInlineTag(name)) {
                // Keeps words of neighbouring blocks apart: "one</p><p>two" becomes "one", two
                // blanks and "two", and simplified() at the end makes them one blank.
                out += u' ';
            }
            i = end + 1;
            continue;
        }
        if (!skipUntil.isEmpty()) {
            ++i;
            continue;
        }
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i + 1);
            // Accepts a name of one to nine characters before the semicolon. With a plain "&" in
            // running text, the nearest semicolon is mostly farther off, and the sign is then
            // copied as it stands.
            if (semi > i + 1 && semi - i <= 10) {
                const QString decoded = entity(QStringView(html).mid(i + 1, semi - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    // Runs of white space, no-break spaces among them, become one blank. The search text gets the
    // same treatment in find(), or phrases across a line break would not match.
    return out.simplified();
}

// Used by open() to tell topics from style sheets and pictures among the files that the contents
// do not mention.
bool isHtmlName(const QString& name) {
    return name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

// Why the file at `path` is no help file to open, named for the user (the path shown
// as the system writes it); empty when it may be opened.
QString refusalOf(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    // Links are followed: what counts is what they lead to. A pipe or a device would
    // block or never end, so only a regular file is opened at all.
    FileStatus status;
    if (const FileError looked = fileStatus(path.toStdString(), status);
        looked == FileError::Denied) {
        // Only a folder on the way can refuse a look at the file itself.
        return QStringLiteral(
                   "Файл справки «%1» не открывается: нет права на доступ к папке "
                   "«%2».")
            .arg(shown, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    } else if (looked != FileError::None) {
        // The look at the file follows links, so a link whose target is gone fails like a missing
        // file; QFileInfo tells the two apart for the message.
        return QFileInfo(path).isSymLink()
                   ? QStringLiteral("Файл справки «%1» — ссылка на файл, которого нет.").arg(shown)
                   : QStringLiteral("Файл справки «%1» не найден.").arg(shown);
    }
    if (status.kind == FileKind::Directory) {
        return QStringLiteral("«%1» — папка, а не файл справки.").arg(shown);
    }
    if (status.kind != FileKind::Regular) {
        return QStringLiteral(
                   "«%1» — не обычный файл (канал, сокет или устройство), а не файл "
                   "справки.")
            .arg(shown);
    }

    // Opened read-only and shared, without blocking, and looked at again as opened, in
    // case the name was swapped in between.
    QByteArray header(kSqliteHeaderSize, '\0');
    qint64 size = 0;
    {
        const ReadOnlyFile raw(path.toStdString());
        switch (raw.error()) {
            case FileError::None:
                break;
            case FileError::Denied:
                return QStringLiteral("Файл справки «%1» не открывается: нет права на чтение.")
                    .arg(shown);
            case FileError::Busy:
                return QStringLiteral(
                           "Файл справки «%1» не открывается: он занят другой "
                           "программой.")
                    .arg(shown);
            case FileError::Failed:
                return QStringLiteral("Файл справки «%1» не открывается.").arg(shown);
        }
        // Starts from the earlier result, so if this call leaves `opened` untouched, the first
        // look still counts.
        FileStatus opened = status;
        raw.status(opened);
        if (opened.kind != FileKind::Regular) {
            return QStringLiteral(
                       "«%1» — не обычный файл (канал, сокет или устройство), а не файл "
                       "справки.")
                .arg(shown);
        }
        // The size is that of the file as opened, so it belongs to the same file as the header
        // read next.
        size = static_cast<qint64>(opened.size);
        const long long got = raw.read(header.data(), header.size(), 0);
        // A failed read counts as zero bytes. A short header is then refused below before any of
        // its fields is used.
        header.resize(static_cast<qsizetype>(std::max(got, 0LL)));
    }
    // Asked before the header check, which an empty file would fail too, with a less exact
    // message.
    if (size == 0) {
        return QStringLiteral("Файл справки «%1» пуст.").arg(shown);
    }
    if (header.size() < kSqliteHeaderSize || !header.startsWith(kSqliteMagic)) {
        return QStringLiteral(
                   "Файл «%1» не является файлом справки: он повреждён или имеет "
                   "другой формат.")
            .arg(shown);
    }
    // The header records the file's length in pages when its two change counters agree.
    const quint32 pageSizeField = qFromBigEndian<quint16>(header.constData() + 16);
    // The field has 16 bits and cannot hold 65536, so that size is stored as 1.
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const quint32 pages = bigEndian32(header.constData() + 28);
    const bool pagesValid =
        pages != 0 && bigEndian32(header.constData() + 24) == bigEndian32(header.constData() + 92);
    // With 4096-byte pages and a count of 10 the file must have at least 40960 bytes; 40000 is
    // refused as cut off, while a longer file passes. The product is taken in 64 bits, since it
    // can exceed 32.
    if (pagesValid && size < pageSize * pages) {
        return QStringLiteral(
                   "Файл справки «%1» повреждён: он короче, чем записано в нём самом "
                   "(обрезан).")
            .arg(shown);
    }
    return {};
}

}  // namespace

// Reads the tables of an opened help file into a HelpFile. Any query that fails
// means a damaged file; missing tables mean a database of another kind.
class HelpFileReader {
  public:
    // Keeps references only: the file and the connection must outlive the reader.
    HelpFileReader(HelpFile& file, const sqlite::Connection& db) : file_(file), db_(db) {}

    // Returns an empty text on success, else the message.
    QString read() {
        // The tables are checked by name first, so that another kind of database gets its own
        // message; a query on a missing table would fail and be reported as damage.
        sqlite::Statement tableNames(
            db_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QSet<QString> tables;
        while (tableNames.next()) tables.insert(tableNames.text(0));
        // next() returns false both at the end of the rows and on an error, so each loop is
        // followed by a look at error().
        if (tableNames.error() != 0) return damaged();
        for (const char* needed : {"NamespaceTable", "FolderTable", "FileNameTable",
                                   "FileDataTable", "IndexTable", "ContentsTable"}) {
            if (!tables.contains(QLatin1String(needed))) return otherKind();
        }

        sqlite::Statement namespaces(
            db_, QStringLiteral("SELECT Id, Name FROM NamespaceTable ORDER BY Id"));
        // Only the namespace with the lowest Id is used; the queries below are bound to it.
        if (!namespaces.next()) return namespaces.error() != 0 ? damaged() : noTopics();
        const qint64 namespaceId = namespaces.integer(0);
        // QUrl puts host names in lower case, and the namespace serves as the host in urlOf.
        file_.namespace_ = namespaces.text(1).toLower();

        sqlite::Statement folders(
            db_,
            QStringLiteral("SELECT Id, Name FROM FolderTable WHERE NamespaceId = ? ORDER BY Id"));
        folders.bind(1, namespaceId);
        // Here too only the first folder counts. Pages of other folders are not loaded, and index
        // entries that point to them are dropped below.
        if (!folders.next()) return folders.error() != 0 ? damaged() : noTopics();
        const qint64 folderId = folders.integer(0);
        file_.folder_ = folders.text(1);

        // The index refers to pages by number, so the files must be read before it.
        QHash<qint64, QString> namesById;
        sqlite::Statement files(db_, QStringLiteral("SELECT n.FileId, n.Name, n.Title, d.Data FROM "
                                                    "FileNameTable n JOIN FileDataTable d ON d.Id "
                                                    "= n.FileId WHERE n.FolderId = ? ORDER BY "
                                                    "n.rowid"));
        files.bind(1, folderId);
        while (files.next()) {
            // nameOf cleans the path in the same way, so "./a//b.html" is stored and looked up as
            // "a/b.html". A name that leads out of the folder could never be reached by an address
            // and is left out.
            const QString name = QDir::cleanPath(files.text(1));
            if (name.isEmpty() || name.startsWith(QLatin1String(".."))) continue;
            std::optional<QByteArray> data = uncompress(files.bytes(3));
            // One page that does not unpack fails the whole file; no file is opened with pages
            // silently lacking.
            if (!data) return damagedFile(name);
            namesById.insert(files.integer(0), name);
            file_.files_.insert(name, {std::move(*data), files.text(2)});
        }
        if (files.error() != 0) return damaged();

        sqlite::Statement index(db_,
                                QStringLiteral("SELECT Name, Identifier, FileId, Anchor FROM "
                                               "IndexTable WHERE NamespaceId = ? ORDER BY Id"));
        index.bind(1, namespaceId);
        while (index.next()) {
            const QString name = namesById.value(index.integer(2));
            // The entry's page was not loaded, so there is nothing to open.
            if (name.isEmpty()) continue;
            const QString anchor = index.text(3);
            HelpKeyword keyword{index.text(0), index.text(1), file_.urlOf(name, anchor)};
            // The first entry with an identifier wins; later duplicates do not replace it. This
            // must come before the move below, which takes the keyword's contents away.
            if (!keyword.identifier.isEmpty() && !file_.contextTopics_.contains(keyword.identifier))
                file_.contextTopics_.insert(keyword.identifier,
                                            anchor.isEmpty() ? name : name + '#' + anchor);
            // An entry without a name still serves its context number, but is not listed as a
            // keyword.
            if (!keyword.name.isEmpty()) file_.keywords_.append(std::move(keyword));
        }
        if (index.error() != 0) return damaged();

        sqlite::Statement contents(
            db_,
            QStringLiteral("SELECT Data FROM ContentsTable WHERE NamespaceId = ? ORDER BY Id"));
        contents.bind(1, namespaceId);
        while (contents.next()) {
            if (!readContents(contents.bytes(0))) return damagedContents();
        }
        if (contents.error() != 0) return damaged();
        return {};
    }

  private:
    // Files are stored as qCompress makes them: the size as 32 bits big-endian, then zlib.
    static std::optional<QByteArray> uncompress(const QByteArray& stored) {
        // No bytes at all stand for an empty page; one to three bytes cannot hold the size and are
        // damage.
        if (stored.isEmpty()) return QByteArray();
        if (stored.size() < 4) return std::nullopt;
        const quint32 expected = bigEndian32(stored.constData());
        if (expected == 0) return QByteArray();
        // Tested before unpacking, because qUncompress reserves memory by the claimed size. For
        // example, 100 stored bytes may claim at most 110000.
        if (expected > stored.size() * kMaxExpansion) return std::nullopt;
        QByteArray data = qUncompress(stored);
        // qUncompress gives an empty array on failure, and as `expected` is not zero here, this
        // catches that as well as a wrong length.
        if (data.size() != static_cast<qsizetype>(expected)) return std::nullopt;
        return data;
    }

    // The table of contents is a stream of (depth, reference, title), depth first.
    bool readContents(const QByteArray& data) {
        QDataStream s(data);
        // levels[k] is the list that takes an item of depth k, and the last entry is the children
        // of the item just added. Depths 0, 1, 1, 0 give a root with two children, then a second
        // root.
        std::vector<std::vector<HelpContentsItem>*> levels{&file_.contents_};
        while (!s.atEnd()) {
            qint32 depth = 0;
            QString ref, title;
            s >> depth >> ref >> title;
            if (s.status() != QDataStream::Ok) return false;
            // A negative depth counts as 0, and a jump is cut to one below the previous item:
            // after a single root, depth 5 becomes 1. The index therefore stays inside `levels`,
            // and the resize below can only shrink it.
            const std::size_t level =
                std::clamp<std::size_t>(depth < 0 ? 0 : std::size_t(depth), 0, levels.size() - 1);
            // Must come before the push_back: growing a list can move its items, which would leave
            // the pointers to their children dangling. Those deeper pointers are dropped here.
            levels.resize(level + 1);
            QUrl url;
            if (!ref.isEmpty()) {
                const qsizetype hash = ref.indexOf(QLatin1Char('#'));
                // The path is cleaned like the keys of the page table, otherwise the item would
                // not lead to its page.
                url = file_.urlOf(QDir::cleanPath(hash < 0 ? ref : ref.left(hash)),
                                  hash < 0 ? QString() : ref.mid(hash + 1));
            }
            levels[level]->push_back({title, url, {}});
            levels.push_back(&levels[level]->back().children);
        }
        return true;
    }

    // The messages carry the path as it was given; open() replaces it with the system's way of
    // writing it.
    QString damaged() const {
        return QStringLiteral("Файл справки «%1» повреждён: его таблицы не читаются.")
            .arg(file_.path_);
    }
    QString damagedFile(const QString& name) const {
        return QStringLiteral("Файл справки «%1» повреждён: страница «%2» не распаковывается.")
            .arg(file_.path_, name);
    }
    QString damagedContents() const {
        return QStringLiteral("Файл справки «%1» повреждён: оглавление не читается.")
            .arg(file_.path_);
    }
    QString otherKind() const {
        return QStringLiteral("Файл «%1» — база данных другого вида, а не сжатый файл справки Qt.")
            .arg(file_.path_);
    }
    QString noTopics() const {
        return QStringLiteral("В файле справки «%1» нет ни одного раздела.").arg(file_.path_);
    }

    HelpFile& file_;
    const sqlite::Connection& db_;
};

std::unique_ptr<HelpFile> HelpFile::openInDir(const QDir& dir, const QString& bareName,
                                              QString& error) {
    const QString path = locate(dir, bareName, error);
    if (path.isEmpty()) return nullptr;
    return open(path, error);
}

// Returns an empty path exactly when it has set `error`, except that the path itself is whatever
// the case-insensitive search gives.
QString HelpFile::locate(const QDir& dir, const QString& bareName, QString& error) {
    if (!isBareFileName(bareName)) {
        error = QStringLiteral("«%1» — не имя файла справки.").arg(bareName);
        return {};
    }
    const QString found = findCaseInsensitive(dir, bareName);
    if (found.isEmpty()) {
        const QString ours = QString::fromLatin1(kHelpFileName);
        // If the name differs from the program's own only in case, the message shows the program's
        // spelling.
        const QString named = bareName.compare(ours, Qt::CaseInsensitive) == 0 ? ours : bareName;
        const QString shownDir = QDir::toNativeSeparators(dir.absolutePath());
        // A folder that exists but cannot be read gets the message about rights, since the file
        // may well be there; in the other cases it is reported as not found.
        error = !dir.exists() || dir.isReadable()
                    ? QStringLiteral("Файл справки «%1» не найден в папке программы «%2».")
                          .arg(named, shownDir)
                    : QStringLiteral(
                          "Файл справки «%1» не найден: нет права на чтение папки программы "
                          "«%2».")
                          .arg(named, shownDir);
    }
    return found;
}

// Returns null with `error` set, or a complete file; a partly filled one is discarded.
std::unique_ptr<HelpFile> HelpFile::open(const QString& path, QString& error) {
    if (QString refusal = refusalOf(path); !refusal.isEmpty()) {
        error = std::move(refusal);
        return nullptr;
    }
    const QString shown = QDir::toNativeSeparators(path);
    std::unique_ptr<HelpFile> file(new HelpFile());
    file->path_ = path;
    // Taken before the tables are read, so a change during the reading makes isCurrent() return
    // false later instead of going unnoticed.
    file->stamp_ = stampOf(path);
    QString failure;
    {
        // immutable: SQLite takes no lock and waits for none, and writes no journal.
        const sqlite::Connection db(QFileInfo(path).absoluteFilePath(), "mode=ro&immutable=1", 0);
        if (db.openResult() != 0) {
            failure = QStringLiteral("Файл справки «%1» не открывается.").arg(shown);
        } else {
            // The statements are local to read(), so they are finished before the connection
            // closes at the end of this block.
            HelpFileReader reader(*file, db);
            failure = reader.read();
        }
    }
    if (!failure.isEmpty()) {
        error = failure.replace(path, shown);
        return nullptr;
    }

    // Topics come in the order of the contents, each once, then the remaining HTML pages by name.
    // If the contents name b.html#1, b.html#2 and a.html, and c.html and a style sheet exist too,
    // the order is b, a, c.
    QSet<QString> seen;
    std::function<void(const std::vector<HelpContentsItem>&)> walk =
        [&](const std::vector<HelpContentsItem>& items) {
            for (const HelpContentsItem& item : items) {
                // nameOf leaves out the fragment, so several items on one page count as one topic.
                // An item without an address gives an empty name and is passed over, but its
                // children are still visited.
                const QString name = file->nameOf(item.url);
                if (!name.isEmpty() && file->files_.contains(name) && !seen.contains(name)) {
                    seen.insert(name);
                    file->topicOrder_.append(name);
                }
                walk(item.children);
            }
        };
    walk(file->contents_);
    QStringList rest;
    for (auto it = file->files_.cbegin(); it != file->files_.cend(); ++it) {
        if (isHtmlName(it.key()) && !seen.contains(it.key())) rest.append(it.key());
    }
    // Sorted so that the order does not hang on how the container happens to run through its keys.
    rest.sort();
    file->topicOrder_ += rest;
    return file;
}

// Identifiers are compared as decimal text: 30 finds "30" but not "030". The stored value is a
// page name with an optional "#anchor", split again here.
std::optional<QUrl> HelpFile::topicUrl(int context) const {
    const auto it = contextTopics_.constFind(QString::number(context));
    if (it == contextTopics_.cend()) return std::nullopt;
    const qsizetype hash = it->indexOf(QLatin1Char('#'));
    if (hash < 0) return urlOf(*it);
    return urlOf(it->left(hash), it->mid(hash + 1));
}

// The reverse of urlOf, without the anchor. An address of another scheme, namespace or folder
// gives an empty name, which no loaded page has, so the lookups built on it find nothing.
QString HelpFile::nameOf(const QUrl& url) const {
    if (url.scheme() != kScheme || url.host().compare(namespace_, Qt::CaseInsensitive) != 0)
        return {};
    const QString path = QDir::cleanPath(url.path());
    const QString prefix = QLatin1Char('/') + folder_ + QLatin1Char('/');
    if (!path.startsWith(prefix)) return {};
    return path.mid(prefix.size());
}

// setPath takes the name as plain text, so a "#" or "%" in it is escaped and not read as part of
// the address; the anchor must be passed separately.
QUrl HelpFile::urlOf(const QString& name, const QString& anchor) const {
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(namespace_);
    url.setPath(QLatin1Char('/') + folder_ + QLatin1Char('/') + name);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    return url;
}

bool HelpFile::contains(const QUrl& url) const {
    return files_.contains(nameOf(url));
}

// Empty both for an unknown address and for an empty page; contains() tells them apart.
QByteArray HelpFile::fileData(const QUrl& url) const {
    return files_.value(nameOf(url)).data;
}

QString HelpFile::title(const QUrl& url) const {
    return files_.value(nameOf(url)).title;
}

// Const, yet it fills `texts_`, so calls of find() from several threads would need a lock around
// them.
void HelpFile::buildTexts() const {
    for (const QString& name : topicOrder_) {
        texts_.insert(name, htmlText(QString::fromUtf8(files_.value(name).data)));
    }
}

QList<HelpFindHit> HelpFile::find(const QString& text) const {
    QList<HelpFindHit> hits;
    // Blank search text ends here, which also ensures that the counting loop below moves forward
    // at each step.
    const QString wanted = text.simplified();
    if (wanted.isEmpty()) return hits;
    if (texts_.isEmpty()) buildTexts();
    constexpr qsizetype kAround = 40;
    for (const QString& name : topicOrder_) {
        // buildTexts made an entry for each name in `topicOrder_`, so this lookup adds none.
        const QString& body = texts_[name];
        qsizetype at = body.indexOf(wanted, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        HelpFindHit hit;
        hit.url = urlOf(name);
        hit.title = files_.value(name).title.isEmpty() ? name : files_.value(name).title;
        // Cuts out the first match with up to 40 characters on either side: a match of 4 at
        // position 100 shows 60 to 144. An ellipsis marks a side only where text was cut off.
        const qsizetype from = std::max<qsizetype>(0, at - kAround);
        const qsizetype to = std::min(body.size(), at + wanted.size() + kAround);
        hit.context = (from > 0 ? QStringLiteral("…") : QString()) + body.mid(from, to - from) +
                      (to < body.size() ? QStringLiteral("…") : QString());
        while (at >= 0) {
            ++hit.hits;
            // Goes on after the end of the match, so matches do not overlap: "aa" in "aaaa" counts
            // twice.
            at = body.indexOf(wanted, at + wanted.size(), Qt::CaseInsensitive);
        }
        hits.append(std::move(hit));
    }
    return hits;
}

// The canonical path follows links, so a link turned to another file changes the stamp even if
// size and time agree.
HelpFile::Stamp HelpFile::stampOf(const QString& path) {
    const QFileInfo info(path);
    return {info.size(), info.lastModified(), info.canonicalFilePath()};
}

bool HelpFile::isCurrent() const {
    const Stamp now = stampOf(path_);
    // The kind is asked as well, since a path that has become a folder or a pipe can no longer be
    // the file that was read.
    return isRegularFile(path_.toStdString()) && now.size == stamp_.size &&
           now.modified == stamp_.modified && now.target == stamp_.target;
}

}  // namespace normodoc
