// A program that the command-line tests start with an exact command line: it writes the
// arguments the installer's system adapter reads, one per line (UTF-16), to the file named by
// DOVANI_ARGUMENTS_FILE, so that nothing on its own command line is there for the test's sake.
#include <string>

#include "platform/win32/Win32SystemInfo.h"
#include "platform/win32/WindowsApi.h"

int wmain() {
    wchar_t path[1024];
    const DWORD length = ::GetEnvironmentVariableW(L"DOVANI_ARGUMENTS_FILE", path, 1024);
    if (length == 0 || length >= 1024) return 2;
    std::wstring text;
    for (const std::wstring& argument : dovani::win32::Win32SystemInfo().Arguments()) {
        text += argument + L"\n";
    }
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(
        file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
    return ok ? 0 : 4;
}
