#include "platform/win32/Win32Power.h"

#include "platform/win32/Handles.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

namespace {

// Where a restart asked for under Wine is counted instead of carried out.
const wchar_t* const kWineRestartKey = L"Software\\Wine\\DovaniPOS";
const wchar_t* const kWineRestartValue = L"RestartRequests";

bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine a restart ends every program of the prefix at once and starts the run-once entries
// in the same session, while the installer is still closing: it is recorded, and not done.
bool RecordRestartUnderWine() {
    RegKey key;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kWineRestartKey, 0, nullptr, 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Receive(),
                          nullptr) != ERROR_SUCCESS) {
        return false;
    }
    DWORD count = 0;
    DWORD size = sizeof(count);
    DWORD type = 0;
    if (::RegQueryValueExW(key.Get(), kWineRestartValue, nullptr, &type,
                           reinterpret_cast<BYTE*>(&count), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        count = 0;
    }
    ++count;
    return ::RegSetValueExW(key.Get(), kWineRestartValue, 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&count), sizeof(count)) == ERROR_SUCCESS;
}

}  // namespace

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
    if (RunningUnderWine()) return RecordRestartUnderWine();
    return ::ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

}  // namespace dovani::win32
