/*
 * Supplies the Linux side of loading libpq and of finding a password file whose permissions make
 * libpq ignore it; SQLite's way of opening files needs no change here.
 */
#include "storage/storage_system.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace normodoc {

const char* libpqName() {
    return "libpq.so.5";
}

QString libpqAdvice() {
    return QStringLiteral(
        "Для работы с сервером программе нужен пакет libpq5: установите его (sudo apt "
        "install libpq5) и запустите программу заново.");
}

std::string passwordFilePassedOver(const std::string& path) {
    std::string file = path;
    if (file.empty()) {
        const char* home = std::getenv("HOME");
        std::string folder = home ? home : "";
        if (folder.empty()) {
            passwd entry{};
            passwd* found = nullptr;
            // getpwuid_r puts the entry's strings in this buffer, so the home folder is copied out
            // before the buffer goes.
            std::vector<char> buffer(16384);
            if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
                folder = found->pw_dir;
        }
        if (folder.empty()) return {};
        file = folder + "/.pgpass";
    }
    // libpq's own test: a regular file with no access for its group or others.
    struct stat status {};
    if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    // Mode 0640 leaves 0040 under the mask and the path is returned; 0600 leaves 0 and gives an
    // empty string.
    return (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? file : std::string();
}

void prepareSqliteFiles() {}

}  // namespace normodoc
