// Finding another program's top-level window and asking it something, with windows of our own.
#include <vector>

#include "platform/win32/Win32WindowsFinder.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

const wchar_t* const kClass = L"DovaniFinderTestClass";

// Messages the window procedure recorded, in order; shared by every test and cleared in SetUp.
std::vector<UINT>& Received() {
    static std::vector<UINT> messages;
    return messages;
}

// Only WM_QUERYENDSESSION is recorded and answered with 42, a value distinct from what
// DefWindowProcW gives, so a test can tell that the answer came from this procedure.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION) {
        Received().push_back(message);
        return 42;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class WindowsFinderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Received().clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        ::RegisterClassW(&windowClass);
        window_ = ::CreateWindowExW(0, kClass, L"PosMainFormTest", WS_OVERLAPPED, 0, 0, 10, 10,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (window_) ::DestroyWindow(window_);
        ::UnregisterClassW(kClass, ::GetModuleHandleW(nullptr));
    }

    HWND window_ = nullptr;
    Win32WindowsFinder finder;
};

TEST_F(WindowsFinderTest, AWindowIsFoundByClassAndTitleOrByEitherAlone) {
    const auto mine = reinterpret_cast<platform::WindowHandle>(window_);
    EXPECT_EQ(finder.FindWindow(kClass, L"PosMainFormTest"), mine);
    // An empty class or title acts as "any", as these expectations require of FindWindow.
    EXPECT_EQ(finder.FindWindow(kClass, L""), mine);
    EXPECT_EQ(finder.FindWindow(L"", L"PosMainFormTest"), mine);
    EXPECT_FALSE(finder.FindWindow(kClass, L"Another title"));
    EXPECT_FALSE(finder.FindWindow(L"NoSuchClassAnywhere", L""));
}

TEST_F(WindowsFinderTest, AMessageGetsTheWindowsAnswerAndAGoneWindowNone) {
    const auto found = finder.FindWindow(kClass, L"PosMainFormTest");
    ASSERT_TRUE(found);
    // platform::wm::QueryEndSession must reach the window as WM_QUERYENDSESSION, which the
    // Received check below confirms.
    EXPECT_EQ(finder.SendMessage(*found, platform::wm::QueryEndSession, 0, 0), 42);
    EXPECT_EQ(Received(), std::vector<UINT>{WM_QUERYENDSESSION});

    ::DestroyWindow(window_);
    // Cleared so that TearDown does not destroy the window a second time.
    window_ = nullptr;
    // The handle found earlier is stale now, and sending to it must give no result rather than an
    // answer.
    EXPECT_FALSE(finder.SendMessage(*found, platform::wm::QueryEndSession, 0, 0));
}

}  // namespace
}  // namespace dovani::win32::test
