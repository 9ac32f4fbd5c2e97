#pragma once

#include "platform/MessagePump.h"

namespace dovani::win32 {

// Keeps the window's one thread responsive during long waits.
class Win32MessagePump final : public platform::MessagePump {
  public:
    void ProcessMessages() override;
    void Sleep(unsigned milliseconds) override;
};

}  // namespace dovani::win32
