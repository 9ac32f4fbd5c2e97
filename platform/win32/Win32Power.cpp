#include "platform/win32/Win32Power.h"

#include "platform/win32/Handles.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

bool Win32Power::EnableShutdownPrivilege() {
    UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            token.Receive())) {
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
        return false;
    }
    // Success of the call alone does not mean the privilege was granted: ERROR_NOT_ALL_ASSIGNED.
    return ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           ::GetLastError() == ERROR_SUCCESS;
}

bool Win32Power::Reboot() {
    return ::ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

}  // namespace dovani::win32
