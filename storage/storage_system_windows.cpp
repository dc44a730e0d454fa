#include <windows.h>

#include <sqlite3.h>

#include "storage/storage_system.h"

namespace normodoc {

// libpq.dll lies beside the program with the OpenSSL libraries it needs.
const char* libpqName() {
    return "libpq.dll";
}

QString libpqAdvice() {
    return QStringLiteral(
        "Для работы с сервером программе нужны файлы libpq.dll, libssl-3-x64.dll и "
        "libcrypto-3-x64.dll в её папке: установите программу заново и запустите её снова.");
}

std::string passwordFilePassedOver(const std::string& /*path*/) {
    return {};
}

namespace {

sqlite3_syscall_ptr originalCreateFile = nullptr;

// SQLite's own CreateFileW with FILE_SHARE_DELETE added to a read-only open, so that
// while the program reads a file another program may still rename or remove it, as
// it may on Linux. Opens for writing are left as SQLite makes them.
HANDLE WINAPI createFileShared(LPCWSTR name, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                               HANDLE pattern) {
    if ((access & (GENERIC_WRITE | GENERIC_ALL)) == 0 && share != 0) share |= FILE_SHARE_DELETE;
    return reinterpret_cast<decltype(&CreateFileW)>(originalCreateFile)(
        name, access, share, security, disposition, flags, pattern);
}

}  // namespace

void prepareSqliteFiles() {
    static const bool done = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (vfs == nullptr || vfs->iVersion < 3 || vfs->xGetSystemCall == nullptr) return false;
        originalCreateFile = vfs->xGetSystemCall(vfs, "CreateFileW");
        if (originalCreateFile == nullptr) return false;
        return vfs->xSetSystemCall(vfs, "CreateFileW",
                                   reinterpret_cast<sqlite3_syscall_ptr>(&createFileShared)) ==
               SQLITE_OK;
    }();
    (void)done;
}

}  // namespace normodoc
