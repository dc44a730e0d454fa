// One run of the database reader on arbitrary bytes, shared by the fuzzer and the test
// of the cases it found: the bytes become DOCUMENT.MDB in a directory of their own, which
// is opened and walked a bounded number of records each way.
#pragma once

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "storage/sqlite_database.h"

namespace normodoc::fuzz {

struct ReadOutcome {
    bool opened = false;
    std::string error;                 // why it did not open, or why a move failed
    int records = 0;                   // records reached
    std::vector<std::string> entries;  // the directory's entries afterwards
};

// Whether a message gives its reason in the program's own words: names in «» aside, it
// has no Latin letters (no engine text in English), and it is not the fallback that
// gives only the engine's result code.
inline bool ownWords(const std::string& message) {
    if (message.find("(ошибка ") != std::string::npos) return false;
    bool quoted = false;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message.compare(i, 2, "«") == 0) quoted = true;
        if (message.compare(i, 2, "»") == 0) quoted = false;
        const char c = message[i];
        if (!quoted && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// `dir` must exist and hold nothing else. Leaves only DOCUMENT.MDB in it.
inline ReadOutcome readDatabase(const QDir& dir, const QByteArray& bytes) {
    const QString file = dir.filePath(QStringLiteral("DOCUMENT.MDB"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write(bytes);
    }
    ReadOutcome out;
    {
        SqliteDatabase database(dir);
        OpenResult result = database.open("DOCUMENT.MDB", "AllDocument",
                                          {"Number", "Name", "MiniText", "Boss", "Date"});
        out.error = result.error();
        if (auto cursor = result.takeCursor()) {
            out.opened = true;
            const auto note = [&] {
                if (!cursor->values().empty()) ++out.records;
                if (out.error.empty()) out.error = cursor->moveError();
            };
            note();
            for (int i = 0; i < 64 && cursor->moveNext(); ++i) note();
            note();
            cursor->moveLast();
            note();
            for (int i = 0; i < 64 && cursor->movePrevious(); ++i) note();
            note();
            cursor->moveFirst();
            note();
        }
    }
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        out.entries.push_back(entry.toStdString());
    }
    return out;
}

}  // namespace normodoc::fuzz
