#pragma once

namespace dovani::platform {

// The only way long waits stay responsive: there is one thread.
class MessagePump {
  public:
    virtual ~MessagePump() = default;
    // Handles every pending window message, then returns.
    virtual void ProcessMessages() = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
};

}  // namespace dovani::platform
