// libFuzzer target for the help file reader: arbitrary bytes written to a file named
// ALSN.hlp, opened, and every part of it read as the viewer would. The reader must
// either fail with a message or give a usable file; never crash, hang or run out of
// memory.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "helpviewer/help_file.h"

namespace {

struct Setting {
    int argc = 1;
    char name[16] = "help_fuzzer";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
};

void readAll(const normodoc::HelpFile& file) {
    for (const normodoc::HelpKeyword& k : file.keywords()) {
        (void)file.fileData(k.url);
        (void)file.title(k.url);
    }
    std::function<void(const std::vector<normodoc::HelpContentsItem>&)> walk =
        [&](const std::vector<normodoc::HelpContentsItem>& items) {
            for (const auto& item : items) {
                (void)file.fileData(item.url);
                walk(item.children);
            }
        };
    walk(file.contents());
    for (int context : {10, 30, 140, 620, 1450}) {
        if (const auto url = file.topicUrl(context)) (void)file.fileData(*url);
    }
    (void)file.find(QStringLiteral("АЛСН"));
    (void)file.find(QStringLiteral("a"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setting setting;
    const QString path = setting.dir.filePath(QStringLiteral("ALSN.hlp"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QString error;
    const auto file = normodoc::HelpFile::open(path, error);
    if (file != nullptr) {
        readAll(*file);
    } else if (error.isEmpty()) {
        __builtin_trap();  // a failure without a message
    }
    return 0;
}
