#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowsFinder.h"

namespace dovani::sim {

// A top-level window of a program running on the simulated PC.
struct SimWindow {
    std::wstring className;
    std::wstring title;
    // What the program does with a message it receives (closes, lets a file go, ...).
    std::function<void(unsigned message)> onMessage{};
};

struct SimSentMessage {
    std::wstring className;
    std::wstring title;
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The top-level windows of the simulated PC and the messages sent to them.
class SimWindowsFinder final : public platform::WindowsFinder {
  public:
    void AddWindow(SimWindow window) { windows_.push_back(std::move(window)); }
    void CloseWindow(const std::wstring& title);
    const std::vector<SimSentMessage>& Sent() const { return sent_; }

    std::optional<platform::WindowHandle> FindWindow(const std::wstring& className,
                                                     const std::wstring& title) override;
    std::optional<std::intptr_t> SendMessage(platform::WindowHandle window, unsigned message,
                                             std::uintptr_t wParam, std::intptr_t lParam) override;

  private:
    // A handle is the window's place in the list plus one; a closed window keeps its place.
    std::vector<SimWindow> windows_;
    std::vector<bool> closed_ = {};
    std::vector<SimSentMessage> sent_;
};

}  // namespace dovani::sim
