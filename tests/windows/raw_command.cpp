// Runs a command line exactly as an administrator types it in cmd.exe: the arguments
// joined by blanks, none quoted (wine quotes an argument with a blank, and an NSIS
// installer takes /D= only unquoted, last on the line, blanks and all). The first
// argument, the program, is quoted. Waits for it and exits with its exit code, or 100
// when it could not be started.
// Usage: raw_command PROGRAM [ARGUMENT...]
#include <windows.h>

#include <shellapi.h>

#include <string>

int main() {
    int n = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &n);
    if (args == nullptr || n < 2) return 100;
    std::wstring line = L"\"" + std::wstring(args[1]) + L"\"";
    for (int i = 2; i < n; ++i) line += L" " + std::wstring(args[i]);
    LocalFree(args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 100;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 100;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
