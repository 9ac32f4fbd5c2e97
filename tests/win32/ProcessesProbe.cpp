// A small program that the process tests start. Arguments, each optional:
//   sleep=<milliseconds>  runs that long before it ends
//   marker=<path>         at its end writes "show=<n> priority=<class>" there: how it was started
//   exit=<code>           its exit code (0 without)
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Option(int argc, wchar_t** argv, const std::wstring& name) {
    const std::wstring prefix = name + L"=";
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg.rfind(prefix, 0) == 0) return arg.substr(prefix.size());
    }
    return {};
}

void WriteMarker(const std::wstring& path) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    char text[64];
    const int length =
        std::snprintf(text, sizeof(text), "show=%d priority=%lu", show,
                      static_cast<unsigned long>(::GetPriorityClass(::GetCurrentProcess())));
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring sleep = Option(argc, argv, L"sleep");
    if (!sleep.empty()) ::Sleep(static_cast<DWORD>(std::wcstoul(sleep.c_str(), nullptr, 10)));
    const std::wstring marker = Option(argc, argv, L"marker");
    if (!marker.empty()) WriteMarker(marker);
    const std::wstring code = Option(argc, argv, L"exit");
    return code.empty() ? 0 : static_cast<int>(std::wcstoul(code.c_str(), nullptr, 10));
}
