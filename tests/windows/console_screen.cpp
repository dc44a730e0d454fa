// Runs a console program in this one's console, as cmd.exe would, and writes to REPORT
// in UTF-8 what the console then holds: its output code page before and after the
// program, and the lines of its screen from where the program began, trailing blanks
// cut. Exits with the program's exit status, or 100 when it could not look. Under Wine
// a program has a console only when started on a terminal (script(1) makes one).
// Usage: console_screen REPORT PROGRAM [ARGUMENT...]
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kFailed = 100;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// `arg` quoted so that CommandLineToArgvW reads it back as it is.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(2 * slashes, L'\\');
    out.push_back(L'"');
    return out;
}

int fail(const char* what) {
    std::fprintf(stderr, "console_screen: %s (error %lu)\n", what, GetLastError());
    return kFailed;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3) {
        std::fputs("usage: console_screen REPORT PROGRAM [ARGUMENT...]\n", stderr);
        return kFailed;
    }
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return fail("no console");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) return fail("no screen buffer");
    // Wide enough that no line of the program's wraps.
    const COORD size{400, static_cast<SHORT>(info.dwSize.Y < 100 ? 100 : info.dwSize.Y)};
    if (!SetConsoleScreenBufferSize(screen, size)) return fail("the screen buffer keeps its size");
    const SHORT first = info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0);
    const UINT before = GetConsoleOutputCP();

    std::wstring command;
    for (int i = 2; i < argc; ++i) command += (i > 2 ? L" " : L"") + quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return fail("the program does not start");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = kFailed;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    if (!GetConsoleScreenBufferInfo(screen, &info)) return fail("no screen buffer");
    std::string report = "code page before: " + std::to_string(before) +
                         "\ncode page after: " + std::to_string(GetConsoleOutputCP()) + "\n";
    const SHORT last = info.dwCursorPosition.Y - (info.dwCursorPosition.X == 0 ? 1 : 0);
    for (SHORT y = first; y <= last; ++y) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                         COORD{0, y}, &read)) {
            return fail("the screen does not read");
        }
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        report += utf8(line) + "\n";
    }
    FILE* out = _wfopen(argv[1], L"wb");
    if (out == nullptr) return fail("the report does not open");
    std::fwrite(report.data(), 1, report.size(), out);
    std::fclose(out);
    return static_cast<int>(status);
}
