// Files as only Windows has them, for the bad-file tables: one that another program
// holds open and shares with no one, and the read-only attribute.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <QDir>
#include <QString>

namespace normodoc::testing {

inline std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// `path` held open for reading and writing, shared with no one, until this goes.
class UnsharedHold {
  public:
    explicit UnsharedHold(const QString& path)
        : handle_(CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~UnsharedHold() {
        if (held()) CloseHandle(handle_);
    }
    UnsharedHold(const UnsharedHold&) = delete;
    UnsharedHold& operator=(const UnsharedHold&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

inline bool setReadOnlyAttribute(const QString& path, bool readOnly) {
    const std::wstring name = nativePath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return SetFileAttributesW(name.c_str(), readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                                     : attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace normodoc::testing
#endif
