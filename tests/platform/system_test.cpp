// The seams to the operating system on what a path can name: what it is, whether it
// opens read-only, and reading at an offset. Each system has rows of its own for what
// only it has (FIFOs and device files; device names, unshared files, the read-only
// attribute and named pipes).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace normodoc {
namespace {

namespace fs = std::filesystem;

// The bytes are copied one by one out of the char8_t string, so the result is UTF-8 on each
// system. On Windows path.string() would go through the active code page, which may have no
// Cyrillic.
std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A directory of its own for each case, and whatever a case keeps alive.
struct Place {
    fs::path dir;
    // A shared_ptr<void> with a deleter of its own can keep things of different types: one row
    // stores a bare HANDLE here, another a whole set of pipes.
    std::shared_ptr<void> held;
    Place() {
        dir = fs::temp_directory_path() /
              ("normodoc-system-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
    }
    // The order matters on Windows: a file held open without sharing can't be deleted, so the
    // handle goes first, and a read-only file refuses deletion until its attributes are reset.
    // Where there is no such file, the attribute call just fails. Passing an error_code keeps
    // remove_all from throwing a filesystem error out of a destructor.
    ~Place() {
        held.reset();
#ifdef _WIN32
        SetFileAttributesW((dir / "file").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string file(const char* bytes) const {
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before a caller gets the path.
        std::ofstream(dir / "file", std::ios::binary) << bytes;
        return utf8(dir / "file");
    }
};

// Status and open have separate expectations because they can differ for one path: an unshared
// file still tells its kind and size, yet opening it gives Busy.
struct Case {
    const char* what;
    std::function<std::string(Place&)> make;  // the path to look at
    FileError statusError;                    // of fileStatus
    // Where statusError is not None, the kind in the row is a filler that is compared with
    // nothing.
    FileKind kind;                            // when that is None
    FileError openError;                      // of ReadOnlyFile
};

TEST(System, APathIsToldForWhatItNamesAndOpensReadOnlyOnlyAsAFile) {
    const Case cases[] = {
        {"a regular file", [](Place& p) { return p.file("0123456789"); }, FileError::None,
         FileKind::Regular, FileError::None},
#ifdef _WIN32
        // A folder opens only with backup semantics, which a read-only open never asks for.
        {"a folder", [](Place& p) { return utf8(p.dir); }, FileError::None, FileKind::Directory,
         FileError::Denied},
#else
        {"a folder", [](Place& p) { return utf8(p.dir); }, FileError::None, FileKind::Directory,
         FileError::None},
#endif
        {"missing", [](Place& p) { return utf8(p.dir / "missing"); }, FileError::Failed,
         FileKind::Other, FileError::Failed},
        {"a name in Cyrillic",
         [](Place& p) {
             // The u8 literal makes the path decode the name as UTF-8, whatever the narrow
             // encoding of the system.
             const fs::path name = p.dir / fs::path(u8"Справка.hlp");
             std::ofstream(name, std::ios::binary) << "0123456789";
             return utf8(name);
         },
         FileError::None, FileKind::Regular, FileError::None},
#ifdef _WIN32
        {"the device NUL", [](Place&) { return std::string("NUL"); }, FileError::None,
         FileKind::Device, FileError::Failed},
        {"CON in a folder", [](Place& p) { return utf8(p.dir / "CON"); }, FileError::None,
         FileKind::Device, FileError::Failed},
        {"nul.txt, a device name with an extension",
         [](Place& p) { return utf8(p.dir / "nul.txt"); }, FileError::None, FileKind::Device,
         FileError::Failed},
        {"held open by another program that shares it with no one",
         [](Place& p) {
             const std::string path = p.file("0123456789");
             // A share mode of 0 makes later opens for reading fail with a sharing violation for
             // as long as this handle lives, so it is handed to the Place and outlasts the checks.
             HANDLE h = CreateFileW((p.dir / "file").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
             EXPECT_NE(h, INVALID_HANDLE_VALUE);
             p.held = std::shared_ptr<void>(h, [](HANDLE h) { CloseHandle(h); });
             return path;
         },
         FileError::None, FileKind::Regular, FileError::Busy},
        {"the read-only attribute",
         [](Place& p) {
             const std::string path = p.file("0123456789");
             EXPECT_TRUE(SetFileAttributesW((p.dir / "file").c_str(), FILE_ATTRIBUTE_READONLY));
             return path;
         },
         FileError::None, FileKind::Regular, FileError::None},
        {"a named pipe",
         [](Place& p) {
             // The process id keeps test runs going on at the same time from meeting in one pipe
             // name.
             const std::wstring name =
                 L"\\\\.\\pipe\\normodoc-system-" + std::to_wstring(GetCurrentProcessId());
             // An instance for each of the two looks at the pipe and for the open.
             auto pipes = std::make_shared<std::vector<HANDLE>>();
             for (int i = 0; i < 3; ++i) {
                 pipes->push_back(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                                   3, 0, 0, 0, nullptr));
                 EXPECT_NE(pipes->back(), INVALID_HANDLE_VALUE);
             }
             // The deleter's own copy of pipes keeps the vector alive until the handles are
             // closed; the raw pointer alone would dangle once this lambda returns.
             p.held = std::shared_ptr<void>(pipes.get(), [pipes](void*) {
                 for (HANDLE h : *pipes) CloseHandle(h);
             });
             return utf8(fs::path(name));
         },
         FileError::None, FileKind::Pipe, FileError::None},
#else
        {"a device file", [](Place&) { return std::string("/dev/null"); }, FileError::None,
         FileKind::Device, FileError::None},
        {"a FIFO (opened without waiting for a writer)",
         [](Place& p) {
             const std::string path = (p.dir / "fifo").string();
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         FileError::None, FileKind::Pipe, FileError::None},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Place for each row, destroyed at the end of its turn. The ReadOnlyFile below is
        // declared later and so destroyed earlier, before the directory is removed.
        Place place;
        const std::string path = c.make(place);
        FileStatus status;
        EXPECT_EQ(fileStatus(path, status), c.statusError);
        if (c.statusError == FileError::None) {
            EXPECT_EQ(status.kind, c.kind);
            if (c.kind == FileKind::Regular) {
                // Rows for a regular file must write exactly ten bytes, as "0123456789" does; the
                // reads below count on the same length.
                EXPECT_EQ(status.size, 10u);
            }
        }
        EXPECT_EQ(isRegularFile(path),
                  c.statusError == FileError::None && c.kind == FileKind::Regular);
        const ReadOnlyFile file(path);
        EXPECT_EQ(file.error(), c.openError);
        if (file.error() == FileError::None) {
            FileStatus opened;
            // Here the open file is asked, not the path, and both must tell the same kind. A
            // failure ends the whole test, leaving the later rows unrun.
            ASSERT_TRUE(file.status(opened));
            EXPECT_EQ(opened.kind, c.kind);
        }
        if (file.error() == FileError::None && c.kind == FileKind::Regular) {
            char bytes[8] = {};
            // Four bytes from offset 6 are the last of the ten: 6 + 4 = 10. Reading at offset 10
            // then gives 0, an end and not an error.
            EXPECT_EQ(file.read(bytes, 4, 6), 4);
            EXPECT_EQ(std::string(bytes, 4), "6789");
            EXPECT_EQ(file.read(bytes, 4, 10), 0);  // at the end
        }
    }
}

}  // namespace
}  // namespace normodoc
