#include "platform/win32/Win32Processes.h"

#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

namespace {

// A started program's handle, closed when the object goes.
class Win32Process final : public platform::Process {
  public:
    explicit Win32Process(HANDLE handle) : handle_(handle) {}

    bool Wait(unsigned milliseconds) override {
        return ::WaitForSingleObject(handle_.Get(), milliseconds) == WAIT_OBJECT_0;
    }

    std::optional<std::uint32_t> ExitCode() override {
        // Asks the handle rather than the code: a program may end with STILL_ACTIVE.
        DWORD code = 0;
        if (!Wait(0) || !::GetExitCodeProcess(handle_.Get(), &code)) return std::nullopt;
        return code;
    }

  private:
    UniqueHandle handle_;
};

}  // namespace

platform::ShellStart Win32Processes::ShellOpen(const std::wstring& verb, const std::wstring& file,
                                               const std::wstring& parameters, bool show) {
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof(request);
    // The handle comes back, and the call returns only once the start is complete.
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    request.hwnd = ::GetActiveWindow();
    request.lpVerb = verb.c_str();
    request.lpFile = file.c_str();
    request.lpParameters = parameters.c_str();
    request.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    if (!::ShellExecuteExW(&request)) return {};
    platform::ShellStart start;
    start.started = true;
    if (request.hProcess) start.process = std::make_unique<Win32Process>(request.hProcess);
    return start;
}

bool Win32Processes::StartHiddenIdle(const std::wstring& commandLine) {
    // CreateProcessW may write into the command line it is given.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS,
                          nullptr, nullptr, &startup, &info)) {
        return false;
    }
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    return true;
}

}  // namespace dovani::win32
