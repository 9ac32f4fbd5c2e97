// Pending messages are handled, and a quit request survives a wait.
#include "platform/win32/Win32MessagePump.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

// An application-range id, so no system message is counted as a ping.
constexpr UINT kPing = WM_APP + 1;

// The counter's address comes from GWLP_USERDATA, stored by the constructor before any ping is
// posted.
LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPing) {
        ++*reinterpret_cast<int*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window that counts the pings it receives.
class CountingWindow {
  public:
    CountingWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = CountingWindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"DovaniPumpTest";
        ::RegisterClassW(&windowClass);
        // HWND_MESSAGE makes a message-only window, which is never shown but still receives posted
        // messages.
        window_ = ::CreateWindowExW(0, L"DovaniPumpTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
        if (window_ != nullptr)
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count_));
    }
    CountingWindow(const CountingWindow&) = delete;
    CountingWindow& operator=(const CountingWindow&) = delete;
    ~CountingWindow() {
        if (window_ != nullptr) ::DestroyWindow(window_);
    }
    HWND Handle() const { return window_; }
    int Count() const { return count_; }

  private:
    HWND window_ = nullptr;
    int count_ = 0;
};

// PM_NOREMOVE only looks, so checking leaves the queue as it was.
bool QueueEmpty() {
    MSG message{};
    return !::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

TEST(MessagePumpTest, HandlesEveryPendingMessage) {
    CountingWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(::PostMessageW(window.Handle(), kPing, 0, 0));
    Win32MessagePump pump;
    pump.ProcessMessages();
    EXPECT_EQ(window.Count(), 3);
    EXPECT_TRUE(QueueEmpty());
}

// WM_QUIT is posted first, yet the ping is still delivered and WM_QUIT stays queued with its code
// 7, so the main loop that reads it next still ends.
TEST(MessagePumpTest, AQuitRequestSeenDuringAWaitStillEndsTheMainLoop) {
    CountingWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    ::PostQuitMessage(7);
    ASSERT_TRUE(::PostMessageW(window.Handle(), kPing, 0, 0));
    Win32MessagePump pump;
    pump.ProcessMessages();
    EXPECT_EQ(window.Count(), 1);

    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_TRUE(QueueEmpty());
}

TEST(MessagePumpTest, AnEmptyQueueReturnsAtOnce) {
    Win32MessagePump pump;
    pump.ProcessMessages();
    // Sleep(0) with nothing pending must also return at once.
    pump.Sleep(0);
    EXPECT_TRUE(QueueEmpty());
}

}  // namespace
}  // namespace dovani::win32::test
