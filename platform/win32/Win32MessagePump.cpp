#include "platform/win32/Win32MessagePump.h"

#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

void Win32MessagePump::ProcessMessages() {
    MSG message{};
    bool quit = false;
    int exitCode = 0;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The wait takes the quit request out of the queue; it is posted again below so that
            // the main loop still ends once the wait is over.
            quit = true;
            exitCode = static_cast<int>(message.wParam);
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    if (quit) ::PostQuitMessage(exitCode);
}

void Win32MessagePump::Sleep(unsigned milliseconds) {
    ::Sleep(milliseconds);
}

}  // namespace dovani::win32
