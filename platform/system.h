// The seams to the operating system: whether a path is a regular file, reading a file
// opened read-only, waiting on a socket, loading a library by name, local time, a
// console program's arguments and output, and the mark of the running program.
// Callers use these alone; each system has its implementation (system_posix.cpp,
// system_windows.cpp), chosen by CMake, and no #ifdef anywhere else. Paths are UTF-8
// (QString::toUtf8 on the Qt side).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace normodoc {

// What a path names once links are followed.
enum class FileKind { Regular, Directory, Pipe, Device, Socket, Other };

// What a path names once links are followed, and its size in bytes.
struct FileStatus {
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0;
};

// Why a file could not be looked at or opened. Busy: another program holds it open
// without sharing it (Windows).
enum class FileError { None, Denied, Busy, Failed };

// What `path` names, links followed. On failure `status` is left alone and the
// result says whether permission was denied.
FileError fileStatus(const std::string& path, FileStatus& status);

// Whether `path` names a regular file, links followed.
bool isRegularFile(const std::string& path);

// A file opened for reading only: without blocking (a pipe would otherwise hang the
// open), without becoming the process's terminal, not inherited by children, and
// shared, so that other programs may go on reading, writing, renaming or removing it.
// Closed by the destructor.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // None when the file is open.
    FileError error() const { return error_; }
    // What was opened, which may differ from what the name named a moment before.
    // False when it cannot be told; `status` is then left alone.
    bool status(FileStatus& status) const;
    // Reads up to `size` bytes from `offset`; the number read, or -1 on failure.
    long long read(void* into, std::size_t size, std::uint64_t offset) const;

  private:
    std::intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
    FileError error_ = FileError::None;
};

// How a wait on a socket ended. An error or a hang-up counts as Ready: the caller's
// next read or write says which.
enum class SocketState { Ready, TimedOut, Interrupted };

// Waits up to `timeoutMs` milliseconds (0: only looks) until `socket` can be read
// from, or written to when `write`.
SocketState waitForSocket(int socket, bool write, int timeoutMs);

// A shared library loaded by name as the system's loader finds it (on Windows from
// the executable's folder and the system's, never the current folder or PATH), all
// its symbols bound at once and none of them made global. Null on failure, with the loader's
// reason in `error`.
void* loadLibrary(const char* name, std::string& error);
// A symbol of a loaded library, or null.
void* librarySymbol(void* library, const char* name);
void unloadLibrary(void* library);

// The broken-down local time of `t`.
std::tm localTime(std::time_t t);

// Whether two file names that differ only in letter case name one file: not on
// POSIX; on Windows they do.
bool fileNamesIgnoreCase();

// A console program's arguments after its name, in UTF-8. On Windows they are read
// from the wide command line, since `argv` there is in the ANSI code page, and, as no
// Windows shell expands wildcards, an argument with * or ? in its last part stands for
// the names it matches (in name order, with its folder part as typed), or for itself
// when nothing matches.
std::vector<std::string> consoleArguments(int argc, char* argv[]);

enum class ConsoleStream { Output, Error };

// Writes UTF-8 `text` to standard output or standard error. POSIX: the bytes as they
// are. Windows: a console is written as text (WriteConsoleW), whatever its code page,
// which is left alone; a file or a pipe gets UTF-8 with CRLF line ends.
void writeConsole(ConsoleStream stream, const std::string& text);

// Marks the program as running from its executable's folder until the process ends, so
// that the installer and the uninstaller, which look for the mark before they change
// anything, ask for the program to be closed first. Windows: a named mutex,
// "Global\normodoc-" and the folder's long path in lower case with '/' for '\' (the
// installer's template, cmake/windows/NSIS.template.in, makes the same name), in the
// global namespace so that a copy another user runs from the folder counts too; the
// system closes it with the process, a crash included. POSIX: nothing.
void markProgramRunning();

}  // namespace normodoc
