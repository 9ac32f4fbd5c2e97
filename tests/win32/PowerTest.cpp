// The shutdown privilege of the test's own process, and the restart request, which under Wine is
// counted rather than carried out (a real one would end every program of the prefix, this test
// among them).
#include <gtest/gtest.h>

#include <optional>

#include "platform/win32/Win32Power.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32::test {
namespace {

bool ShutdownPrivilegeEnabled() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    LUID shutdown{};
    ::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdown);
    PRIVILEGE_SET wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privilege[0].Luid = shutdown;
    BOOL held = FALSE;
    const BOOL checked = ::PrivilegeCheck(token, &wanted, &held);
    ::CloseHandle(token);
    return checked && held;
}

std::optional<DWORD> RestartRequests() {
    DWORD count = 0;
    DWORD size = sizeof(count);
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\DovaniPOS", L"RestartRequests",
                       RRF_RT_REG_DWORD, nullptr, &count, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return count;
}

TEST(PowerTest, TheShutdownPrivilegeIsEnabledInTheOwnProcess) {
    EXPECT_TRUE(Win32Power().EnableShutdownPrivilege());
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
}

bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(PowerTest, EachRestartRequestUnderWineIsCountedAndNothingRestarts) {
    // On Windows itself the request would restart the machine running the tests.
    if (!UnderWine()) GTEST_SKIP() << "only under Wine";
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\DovaniPOS");
    ASSERT_TRUE(Win32Power().Reboot());
    EXPECT_EQ(RestartRequests(), 1u);
    ASSERT_TRUE(Win32Power().Reboot());
    EXPECT_EQ(RestartRequests(), 2u);  // this process is still running: no restart happened
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\DovaniPOS");
}

}  // namespace
}  // namespace dovani::win32::test
