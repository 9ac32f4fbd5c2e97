#pragma once

#include "platform/Registry.h"

namespace dovani::win32 {

// The registry through the advapi32 functions, always in the view a 32-bit program has
// (KEY_WOW64_32KEY), so that the 64-bit test build reads and writes where the installer does.
// The functions report their failure as a status; it is handed on as the last-error code.
class Win32Registry final : public platform::Registry {
  public:
    bool KeyExists(platform::RootKey root, const std::wstring& key) override;
    bool CreateKey(platform::RootKey root, const std::wstring& key) override;
    bool DeleteKey(platform::RootKey root, const std::wstring& key) override;
    std::vector<std::wstring> SubKeyNames(platform::RootKey root, const std::wstring& key) override;

    bool ValueExists(platform::RootKey root, const std::wstring& key,
                     const std::wstring& name) override;
    platform::ValueType GetValueType(platform::RootKey root, const std::wstring& key,
                                     const std::wstring& name) override;
    std::vector<std::wstring> ValueNames(platform::RootKey root, const std::wstring& key) override;
    bool DeleteValue(platform::RootKey root, const std::wstring& key,
                     const std::wstring& name) override;

    std::optional<std::wstring> ReadString(platform::RootKey root, const std::wstring& key,
                                           const std::wstring& name) override;
    std::optional<std::uint32_t> ReadDword(platform::RootKey root, const std::wstring& key,
                                           const std::wstring& name) override;
    std::optional<std::vector<std::wstring>> ReadMultiString(platform::RootKey root,
                                                             const std::wstring& key,
                                                             const std::wstring& name) override;
    std::optional<std::string> ReadBinary(platform::RootKey root, const std::wstring& key,
                                          const std::wstring& name) override;

    bool WriteString(platform::RootKey root, const std::wstring& key, const std::wstring& name,
                     const std::wstring& value, bool expandable = false) override;
    bool WriteDword(platform::RootKey root, const std::wstring& key, const std::wstring& name,
                    std::uint32_t value) override;
    bool WriteBinary(platform::RootKey root, const std::wstring& key, const std::wstring& name,
                     const std::string& value) override;
};

}  // namespace dovani::win32
