#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dovani::platform {

// A top-level window of any program, as the system names it.
using WindowHandle = std::uintptr_t;

// Message numbers the logic sends.
namespace wm {
inline constexpr unsigned QueryEndSession = 0x0011;  // WM_QUERYENDSESSION
}  // namespace wm

// Finding the windows of other programs and talking to them.
class WindowsFinder {
  public:
    virtual ~WindowsFinder() = default;
    // FindWindowW: the first top-level window with this class and title; an empty text matches
    // any. Empty when there is none.
    virtual std::optional<WindowHandle> FindWindow(const std::wstring& className,
                                                   const std::wstring& title) = 0;
    // Sends a message and gives back the window's answer; empty when the window is gone or did
    // not answer within a few seconds (a hung program cannot stall the caller).
    virtual std::optional<std::intptr_t> SendMessage(WindowHandle window, unsigned message,
                                                     std::uintptr_t wParam,
                                                     std::intptr_t lParam) = 0;
};

}  // namespace dovani::platform
