// The POSIX implementation of the seams to the operating system.
#include "platform/system.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace normodoc {

namespace {

// The type bits of a mode name just one kind, so the order of these tests does not matter;
// character and block devices both become Device.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

// Reads errno, so it must run straight after the failed call, before another can overwrite it.
// ENOENT, for one, becomes Failed.
FileError lastError() {
    return errno == EACCES ? FileError::Denied : FileError::Failed;
}

FileStatus statusOf(const struct stat& info) {
    return {kindOf(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace

FileError fileStatus(const std::string& path, FileStatus& status) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return lastError();
    status = statusOf(info);
    return FileError::None;
}

bool isRegularFile(const std::string& path) {
    FileStatus status;
    return fileStatus(path, status) == FileError::None && status.kind == FileKind::Regular;
}

// O_NONBLOCK keeps the open of a pipe without a writer from hanging, and O_CLOEXEC keeps the
// descriptor out of programs started by exec. A folder opens here too; status() tells it from a
// file.
ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
    if (handle_ < 0) error_ = lastError();
}

ReadOnlyFile::~ReadOnlyFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool ReadOnlyFile::status(FileStatus& status) const {
    struct stat info {};
    if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &info) != 0) return false;
    status = statusOf(info);
    return true;
}

// pread leaves the descriptor's own position alone, so reads do not depend on their order. The
// result may be less than size, and is 0 at the end of the file.
long long ReadOnlyFile::read(void* into, std::size_t size, std::uint64_t offset) const {
    if (handle_ < 0) return -1;
    return ::pread(static_cast<int>(handle_), into, size, static_cast<off_t>(offset));
}

SocketState waitForSocket(int socket, bool write, int timeoutMs) {
    pollfd p{socket, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    const int n = ::poll(&p, 1, timeoutMs);
    // Ready also covers an error or hang-up, which poll reports unasked; it does not promise data.
    if (n > 0) return SocketState::Ready;
    if (n == 0) return SocketState::TimedOut;
    return errno == EINTR ? SocketState::Interrupted : SocketState::Ready;
}

void* loadLibrary(const char* name, std::string& error) {
    // RTLD_NOW makes a library with an unresolved symbol fail here, not at a later call into it.
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror clears the message as it returns it, so it is called once and the result kept.
        const char* why = ::dlerror();
        error = why ? why : name;
    }
    return library;
}

void* librarySymbol(void* library, const char* name) {
    return ::dlsym(library, name);
}

void unloadLibrary(void* library) {
    ::dlclose(library);
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

bool fileNamesIgnoreCase() {
    return false;
}

std::vector<std::string> consoleArguments(int argc, char* argv[]) {
    // With argc 3 this gives argv[1] and argv[2]; with argc 0 the range is empty instead of
    // starting past its end.
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void writeConsole(ConsoleStream stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream == ConsoleStream::Output ? stdout : stderr);
}

// A Debian package is changed by dpkg, which replaces files without opening them for
// writing: a running program is no obstacle.
void markProgramRunning() {}

}  // namespace normodoc
