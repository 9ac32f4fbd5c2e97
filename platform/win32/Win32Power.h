/*
 * Declares the platform::Power adapter. Under Wine a reboot is only recorded.
 */
#pragma once

#include "platform/Power.h"

namespace dovani::win32 {

class Win32Power final : public platform::Power {
  public:
    bool EnableShutdownPrivilege() override;
    bool Reboot() override;
};

}  // namespace dovani::win32
