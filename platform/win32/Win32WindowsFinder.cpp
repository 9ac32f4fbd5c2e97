/*
 * Finds another program's top-level window and sends it a message, waiting at most
 * kAnswerTimeoutMs for the answer.
 */
#include "platform/win32/Win32WindowsFinder.h"

#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

namespace {

// Long enough for a program that is busy saving, short enough that a hung one cannot hold up
// the caller for good.
constexpr UINT kAnswerTimeoutMs = 5000;

// An empty class or title becomes a null pointer, which FindWindowW treats as matching any value.
const wchar_t* OrNull(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

std::optional<platform::WindowHandle> Win32WindowsFinder::FindWindow(const std::wstring& className,
                                                                     const std::wstring& title) {
    const HWND window = ::FindWindowW(OrNull(className), OrNull(title));
    if (!window) return std::nullopt;
    return reinterpret_cast<platform::WindowHandle>(window);
}

std::optional<std::intptr_t> Win32WindowsFinder::SendMessage(platform::WindowHandle window,
                                                             unsigned message,
                                                             std::uintptr_t wParam,
                                                             std::intptr_t lParam) {
    DWORD_PTR answer = 0;
    // With SMTO_ABORTIFHUNG the call returns at once if the target already looks hung. A failure
    // or time-out gives nullopt; otherwise the window's answer is returned.
    if (!::SendMessageTimeoutW(reinterpret_cast<HWND>(window), message, wParam, lParam,
                               SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer)) {
        return std::nullopt;
    }
    return static_cast<std::intptr_t>(answer);
}

}  // namespace dovani::win32
