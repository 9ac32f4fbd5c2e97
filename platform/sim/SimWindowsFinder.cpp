/*
 * Simulates finding and messaging top-level windows. Windows are kept in the order they were
 * added, and a handle is a window's index plus one. Closing only sets a parallel flag, so the
 * handles of the other windows stay valid. SendMessage logs every message delivered to an open
 * window before running that window's handler.
 */
#include "platform/sim/SimWindowsFinder.h"

namespace dovani::sim {

void SimWindowsFinder::CloseWindow(const std::wstring& title) {
    // AddWindow grows windows_ without touching closed_, so every method first resizes closed_ to
    // match; the new entries start false, meaning open.
    closed_.resize(windows_.size());
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        // Every window with this title is closed, not just the first; an unknown title changes
        // nothing.
        if (windows_[i].title == title) closed_[i] = true;
    }
}

std::optional<platform::WindowHandle> SimWindowsFinder::FindWindow(const std::wstring& className,
                                                                   const std::wstring& title) {
    closed_.resize(windows_.size());
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        const SimWindow& w = windows_[i];
        if (closed_[i]) continue;
        // An empty class name or title acts as a wildcard; the first open match in insertion order
        // wins, e.g. the third window added gets handle 3.
        if (!className.empty() && w.className != className) continue;
        if (!title.empty() && w.title != title) continue;
        return static_cast<platform::WindowHandle>(i + 1);
    }
    return std::nullopt;
}

std::optional<std::intptr_t> SimWindowsFinder::SendMessage(platform::WindowHandle window,
                                                           unsigned message, std::uintptr_t wParam,
                                                           std::intptr_t lParam) {
    closed_.resize(windows_.size());
    // Rejects handle 0, handles past the end of the list and closed windows, so window - 1 is a
    // valid index below.
    if (window == 0 || window > windows_.size() || closed_[window - 1]) return std::nullopt;
    SimWindow& w = windows_[window - 1];
    // The message is logged before the handler runs, so a handler that reacts by closing its
    // window still leaves the message in Sent().
    sent_.push_back({w.className, w.title, message, wParam, lParam});
    if (w.onMessage) w.onMessage(message);
    // Any delivered message reports 1 as its result.
    return 1;
}

}  // namespace dovani::sim
