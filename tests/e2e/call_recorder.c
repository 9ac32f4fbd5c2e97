/* A stand-in for a program the installer starts (Windows' netsh, the suite's updater) in the
   end-to-end prefix: appends one line "<its own file name>|<its arguments>" in UTF-8 to
   recorded-calls.txt in the Windows folder, and ends with exit code 0. */
#include <windows.h>

static const wchar_t* Arguments(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

static void Append(HANDLE file, const wchar_t* text) {
    char buffer[8192];
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
    DWORD written = 0;
    if (size > 1) WriteFile(file, buffer, (DWORD)(size - 1), &written, NULL);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command, int show) {
    wchar_t self[MAX_PATH], log[MAX_PATH];
    const wchar_t* name = self;
    (void)instance, (void)previous, (void)command, (void)show;
    GetModuleFileNameW(NULL, self, MAX_PATH);
    for (const wchar_t* p = self; *p; ++p) {
        if (*p == L'\\') name = p + 1;
    }
    GetWindowsDirectoryW(log, MAX_PATH - 20);
    lstrcatW(log, L"\\recorded-calls.txt");
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    Append(file, name);
    Append(file, L"|");
    Append(file, Arguments(GetCommandLineW()));
    Append(file, L"\r\n");
    CloseHandle(file);
    return 0;
}
