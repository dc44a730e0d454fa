// A compressed help file (the SQLite file qhelpgenerator makes from a .qhp project),
// read whole into memory, strictly read-only: the file is opened immutable, so no lock
// is taken or waited for, and nothing is created or changed beside it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace normodoc {

// One entry of the table of contents; `url` may be empty for a group heading.
struct HelpContentsItem {
    QString title;
    QUrl url;
    std::vector<HelpContentsItem> children;
};

// One keyword of the index. `identifier` is the topic's help context number, where the
// keyword carries one.
struct HelpKeyword {
    QString name;
    QString identifier;
    QUrl url;
};

// A topic that holds the text looked for: its first hit in context, and the number of hits.
struct HelpFindHit {
    QUrl url;
    QString title;
    QString context;
    int hits = 0;
};

// The program's help file as it is shipped and built. The program asks for it under
// more than one spelling ("Alsn.hlp", "ALSN.hlp"); what the user is told names it so.
inline constexpr char kHelpFileName[] = "ALSN.hlp";

class HelpFile {
  public:
    // Opens the file at `path` and reads all of it. On failure returns null and puts
    // into `error` a message for the user that names the file.
    static std::unique_ptr<HelpFile> open(const QString& path, QString& error);

    // The path of `bareName` in `dir`, letter case ignored (an exact spelling wins);
    // empty with a message in `error` when there is none, which names the program's
    // help file by its own spelling.
    static QString locate(const QDir& dir, const QString& bareName, QString& error);
    // locate, then open.
    static std::unique_ptr<HelpFile> openInDir(const QDir& dir, const QString& bareName,
                                               QString& error);

    const QString& namespaceName() const { return namespace_; }
    const QString& path() const { return path_; }

    // The topic whose help context number is `context`, if the file has one.
    std::optional<QUrl> topicUrl(int context) const;
    // Whether `url` names a file inside this help file (an anchor may follow).
    bool contains(const QUrl& url) const;
    // The file that `url` names, uncompressed; empty when it is not in the help file.
    QByteArray fileData(const QUrl& url) const;
    // The title the project gave the file, or empty.
    QString title(const QUrl& url) const;

    const std::vector<HelpContentsItem>& contents() const { return contents_; }
    const QList<HelpKeyword>& keywords() const { return keywords_; }
    // Every topic whose text holds `text`, letter case ignored, in contents order.
    QList<HelpFindHit> find(const QString& text) const;

    // Whether the file on disk is still the one that was read.
    bool isCurrent() const;

  private:
    struct File {
        QByteArray data;
        QString title;
    };
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        QString target;
    };

    HelpFile() = default;
    QString nameOf(const QUrl& url) const;
    QUrl urlOf(const QString& name, const QString& anchor = {}) const;
    QString errorFor(const QString& what) const;
    static Stamp stampOf(const QString& path);
    void buildTexts() const;

    QString path_;
    Stamp stamp_;
    QString namespace_;
    QString folder_;
    QHash<QString, File> files_;
    QStringList topicOrder_;                 // HTML files: contents order first, then the rest
    QHash<QString, QString> contextTopics_;  // context number -> name#anchor
    std::vector<HelpContentsItem> contents_;
    QList<HelpKeyword> keywords_;
    mutable QHash<QString, QString> texts_;  // plain text of each topic, made on first find

    friend class HelpFileReader;
};

}  // namespace normodoc
