// The Windows implementation of the seams to the operating system.
#include <winsock2.h>
// winsock2.h first: windows.h would bring in the old winsock.h.
#include <windows.h>

#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/system.h"

namespace normodoc {

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return text;
}

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

FileError errorOf(DWORD code) {
    switch (code) {
        case ERROR_ACCESS_DENIED:
            return FileError::Denied;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileError::Busy;
        default:
            return FileError::Failed;
    }
}

// What an open handle is: the kind of its object, and for a file on a disk whether it
// is a folder, and its size.
bool statusOf(HANDLE handle, FileStatus& status) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info{};
            if (!GetFileInformationByHandle(handle, &info)) return false;
            if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                status = {FileKind::Directory, 0};
            } else {
                status = {FileKind::Regular,
                          std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow};
            }
            return true;
        }
        case FILE_TYPE_CHAR:
            status = {FileKind::Device, 0};
            return true;
        case FILE_TYPE_PIPE:
            status = {FileKind::Pipe, 0};
            return true;
        default:
            status = {FileKind::Other, 0};
            return true;
    }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A device name (NUL, CON, COM1...) in the last place of a path names the device
// wherever the path points; the full path then begins with \\.\.
bool namesDevice(const std::wstring& path) {
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(got);
    return full.rfind(LR"(\\.\)", 0) == 0 && full.rfind(LR"(\\.\pipe\)", 0) != 0;
}

// The names that `pattern` matches, each after the pattern's folder part as typed, in
// name order; none when its last part has no wildcard or nothing matches.
std::vector<std::wstring> matches(const std::wstring& pattern) {
    const std::size_t cut = pattern.find_last_of(L"\\/:");
    const std::wstring folder = cut == std::wstring::npos ? L"" : pattern.substr(0, cut + 1);
    if (pattern.find_first_of(L"*?", folder.size()) == std::wstring::npos) return {};
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return {};
    std::vector<std::wstring> names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // As Explorer lists them: letter case aside.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    });
    for (std::wstring& name : names) name = folder + name;
    return names;
}

}  // namespace

FileError fileStatus(const std::string& path, FileStatus& status) {
    const std::wstring name = wide(path);
    if (namesDevice(name)) {
        status = {FileKind::Device, 0};
        return FileError::None;
    }
    // Only the attributes are asked for, which neither waits on a pipe nor meets another
    // program's share mode; reparse points (links, junctions) are followed, and a folder
    // opens only with backup semantics.
    const HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return errorOf(GetLastError());
    FileStatus found;
    const bool known = statusOf(handle, found);
    const DWORD error = known ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    if (!known) return errorOf(error);
    status = found;
    return FileError::None;
}

bool isRegularFile(const std::string& path) {
    FileStatus status;
    return fileStatus(path, status) == FileError::None && status.kind == FileKind::Regular;
}

// Read access only, shared in every way, never inherited (no security attributes). A
// folder does not open without backup semantics, and a device name is not opened at all.
ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    const std::wstring name = wide(path);
    if (namesDevice(name)) {
        error_ = FileError::Failed;
        return;
    }
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = errorOf(GetLastError());
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool ReadOnlyFile::status(FileStatus& status) const {
    if (handle_ == -1) return false;
    FileStatus found;
    if (!statusOf(reinterpret_cast<HANDLE>(handle_), found)) return false;
    status = found;
    return true;
}

long long ReadOnlyFile::read(void* into, std::size_t size, std::uint64_t offset) const {
    if (handle_ == -1) return -1;
    // The offset in the OVERLAPPED structure makes a read at a position on a
    // synchronous handle, as pread does.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), into, want, &got, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return got;
}

SocketState waitForSocket(int socket, bool write, int timeoutMs) {
    WSAPOLLFD p{static_cast<SOCKET>(socket), static_cast<SHORT>(write ? POLLWRNORM : POLLRDNORM),
                0};
    const int n = WSAPoll(&p, 1, timeoutMs);
    if (n > 0) return SocketState::Ready;
    if (n == 0) return SocketState::TimedOut;
    return WSAGetLastError() == WSAEINTR ? SocketState::Interrupted : SocketState::Ready;
}

void* loadLibrary(const char* name, std::string& error) {
    // The executable's folder, the system's and those added by the program: not the
    // current folder, where anyone could lay a library of that name. The library's own
    // dependencies are looked for in the same folders.
    HMODULE library = LoadLibraryExW(wide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (library == nullptr) {
        const DWORD code = GetLastError();
        wchar_t* text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string why = text ? utf8(text) : std::string();
        if (text) LocalFree(text);
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) {
            why.pop_back();
        }
        error = std::string(name) + ": " + (why.empty() ? "error " + std::to_string(code) : why);
    }
    return library;
}

void* librarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    ::localtime_s(&local, &t);
    return local;
}

bool fileNamesIgnoreCase() {
    return true;
}

std::vector<std::string> consoleArguments(int, char*[]) {
    int n = 0;
    wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> out;
    if (wideArgs == nullptr) return out;
    for (int i = 1; i < n; ++i) {
        const std::vector<std::wstring> names = matches(wideArgs[i]);
        if (names.empty()) out.push_back(utf8(wideArgs[i]));
        for (const std::wstring& name : names) out.push_back(utf8(name.c_str()));
    }
    LocalFree(wideArgs);
    return out;
}

void writeConsole(ConsoleStream stream, const std::string& text) {
    const bool output = stream == ConsoleStream::Output;
    const HANDLE handle = GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        // The C runtime's text mode makes the line ends CRLF.
        std::fwrite(text.data(), 1, text.size(), output ? stdout : stderr);
        return;
    }
    // The console's code page (866 on a Russian Windows) is not UTF-8 and is the user's:
    // the text goes as UTF-16, in parts, since older consoles take a limited buffer per
    // call. A part never ends inside a surrogate pair.
    const std::wstring chars = wide(text);
    std::size_t at = 0;
    while (at < chars.size()) {
        std::size_t n = std::min<std::size_t>(chars.size() - at, 8192);
        if (n > 1 && at + n < chars.size() && IS_HIGH_SURROGATE(chars[at + n - 1])) --n;
        DWORD written = 0;
        if (!WriteConsoleW(handle, chars.data() + at, static_cast<DWORD>(n), &written, nullptr) ||
            written == 0) {
            return;
        }
        at += written;
    }
}

void markProgramRunning() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = 0;
    while ((n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(n);
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return;
    path.resize(slash);
    // The long form of a short (8.3) name it was started by, as the installer compares.
    std::wstring longPath(path.size() + MAX_PATH, L'\0');
    const DWORD m =
        GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (m > 0 && m < longPath.size()) path.assign(longPath.data(), m);
    CharLowerW(path.data());
    std::replace(path.begin(), path.end(), L'\\', L'/');
    // Everyone may open it to wait on it (SYNCHRONIZE, all this asks for), so that a
    // copy another user starts from the folder joins the same mark instead of being
    // refused it: the mark then lasts while any copy runs.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Never closed: the mark lasts as long as the process.
    CreateMutexExW(descriptor != nullptr ? &attributes : nullptr,
                   (L"Global\\normodoc-" + path).c_str(), 0, SYNCHRONIZE);
    LocalFree(descriptor);
}

}  // namespace normodoc
