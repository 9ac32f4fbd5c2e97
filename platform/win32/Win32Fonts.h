/*
 * Declares the adapter behind the platform::Fonts port, in which each method wraps one system
 * call.
 */
#pragma once

#include "platform/Fonts.h"

namespace dovani::win32 {

class Win32Fonts final : public platform::Fonts {
  public:
    std::wstring FontsFolder() override;
    bool AddFontResource(const std::wstring& file) override;
    void BroadcastFontChange() override;
};

}  // namespace dovani::win32
