/*
 * Declares the platform::ProfileFiles adapter. Reads return their results directly, so a missing
 * key yields the given default and a missing section yields an empty list.
 */
#pragma once

#include "platform/ProfileFiles.h"

namespace dovani::win32 {

// The system's profile-string operations (GetPrivateProfileStringW, WritePrivateProfileStringW).
class Win32ProfileFiles final : public platform::ProfileFiles {
  public:
    std::vector<std::wstring> ReadKeyNames(const std::wstring& file,
                                           const std::wstring& section) override;
    std::wstring ReadString(const std::wstring& file, const std::wstring& section,
                            const std::wstring& key, const std::wstring& defaultValue) override;
    bool WriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) override;
};

}  // namespace dovani::win32
