// libFuzzer target: the database reader on arbitrary file contents. Any crash, hang or
// sanitizer report is a fault; so is a file left beside the database, an open without a
// reason for failing, a reason that names no file or one in the engine's words.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "fuzz/read_database.h"

namespace {
QTemporaryDir* scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    scratch = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const normodoc::fuzz::ReadOutcome out =
        normodoc::fuzz::readDatabase(QDir(scratch->path()), bytes);
    bool fault = out.entries != std::vector<std::string>{"DOCUMENT.MDB"};
    fault |= !out.opened && out.error.empty();
    fault |= !out.error.empty() && out.error.find("«DOCUMENT.MDB»") == std::string::npos;
    fault |= !normodoc::fuzz::ownWords(out.error);
    if (fault) {
        std::fprintf(stderr, "opened=%d error=%s entries:", out.opened, out.error.c_str());
        for (const std::string& e : out.entries) std::fprintf(stderr, " %s", e.c_str());
        std::fprintf(stderr, "\n");
        std::abort();
    }
    return 0;
}
