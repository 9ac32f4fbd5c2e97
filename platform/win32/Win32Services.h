#pragma once

#include "platform/Services.h"

namespace dovani::win32 {

// The service control manager of this computer, connected for each query with the least rights
// a state query needs.
class Win32Services final : public platform::Services {
  public:
    std::uint32_t QueryState(const std::wstring& name) override;
};

}  // namespace dovani::win32
