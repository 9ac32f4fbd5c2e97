/*
 * Declares the Windows adapter that finds other programs' windows and sends them messages.
 */
#pragma once

#include "platform/WindowsFinder.h"

namespace dovani::win32 {

// Other programs' top-level windows through the window manager.
class Win32WindowsFinder final : public platform::WindowsFinder {
  public:
    // Empty strings match any class or title.
    std::optional<platform::WindowHandle> FindWindow(const std::wstring& className,
                                                     const std::wstring& title) override;
    // Returns the window's answer, or nullopt when the send fails or the window does not answer in
    // time.
    std::optional<std::intptr_t> SendMessage(platform::WindowHandle window, unsigned message,
                                             std::uintptr_t wParam, std::intptr_t lParam) override;
};

}  // namespace dovani::win32
