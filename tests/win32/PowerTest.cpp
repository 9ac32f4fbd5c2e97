// The shutdown privilege of the test's own process. The restart itself is never requested here:
// under Wine it would end every program of the prefix.
#include <gtest/gtest.h>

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

TEST(PowerTest, TheShutdownPrivilegeIsEnabledInTheOwnProcess) {
    EXPECT_TRUE(Win32Power().EnableShutdownPrivilege());
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
}

}  // namespace
}  // namespace dovani::win32::test
