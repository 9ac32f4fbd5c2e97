#pragma once

#include <cstdint>
#include <functional>

#include "platform/MessagePump.h"

namespace dovani::sim {

// The window's message loop during a wait. Nothing is pending unless a test hooks in what the
// user does meanwhile (presses Cancel, closes the window); Sleep returns at once and only adds
// up the time the logic meant to wait.
class SimMessagePump final : public platform::MessagePump {
  public:
    void OnProcessMessages(std::function<void()> handler) { onProcess_ = std::move(handler); }
    void OnSleep(std::function<void(unsigned)> handler) { onSleep_ = std::move(handler); }

    int ProcessCount() const { return processCount_; }
    std::uint64_t SleptMilliseconds() const { return slept_; }

    void ProcessMessages() override;
    void Sleep(unsigned milliseconds) override;

  private:
    std::function<void()> onProcess_;
    std::function<void(unsigned)> onSleep_;
    int processCount_ = 0;
    std::uint64_t slept_ = 0;
};

}  // namespace dovani::sim
