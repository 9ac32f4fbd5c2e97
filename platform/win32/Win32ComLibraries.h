#pragma once

#include "platform/ComLibraries.h"

namespace dovani::win32 {

// COM libraries loaded by full path with their own folder and the system folder as the only
// search places, and with the system's critical-error and open-file boxes held back.
class Win32ComLibraries final : public platform::ComLibraries {
  public:
    std::unique_ptr<platform::ComLibrary> Load(const std::wstring& path) override;
};

}  // namespace dovani::win32
