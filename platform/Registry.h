#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dovani::platform {

enum class RootKey { LocalMachine, CurrentUser, Users, ClassesRoot };

enum class ValueType { None, String, ExpandString, Dword, Binary, MultiString };

// The registry as a 32-bit program sees it. Key paths have no leading backslash.
// Reads return empty when the key or value is missing or has another type; writes return false
// with the last-error code set when the system refuses them.
class Registry {
  public:
    virtual ~Registry() = default;

    virtual bool KeyExists(RootKey root, const std::wstring& key) = 0;
    virtual bool CreateKey(RootKey root, const std::wstring& key) = 0;
    virtual bool DeleteKey(RootKey root, const std::wstring& key) = 0;  // with its subkeys
    virtual std::vector<std::wstring> SubKeyNames(RootKey root, const std::wstring& key) = 0;

    virtual bool ValueExists(RootKey root, const std::wstring& key, const std::wstring& name) = 0;
    virtual ValueType GetValueType(RootKey root, const std::wstring& key,
                                   const std::wstring& name) = 0;
    virtual std::vector<std::wstring> ValueNames(RootKey root, const std::wstring& key) = 0;
    virtual bool DeleteValue(RootKey root, const std::wstring& key, const std::wstring& name) = 0;

    // String or expandable string.
    virtual std::optional<std::wstring> ReadString(RootKey root, const std::wstring& key,
                                                   const std::wstring& name) = 0;
    virtual std::optional<std::uint32_t> ReadDword(RootKey root, const std::wstring& key,
                                                   const std::wstring& name) = 0;
    virtual std::optional<std::string> ReadBinary(RootKey root, const std::wstring& key,
                                                  const std::wstring& name) = 0;
    // REG_MULTI_SZ: its strings in order. (Adapters that cannot read the type report it missing.)
    virtual std::optional<std::vector<std::wstring>> ReadMultiString(RootKey, const std::wstring&,
                                                                     const std::wstring&) {
        return std::nullopt;
    }

    // Writes create the key when it is missing.
    virtual bool WriteString(RootKey root, const std::wstring& key, const std::wstring& name,
                             const std::wstring& value, bool expandable = false) = 0;
    virtual bool WriteDword(RootKey root, const std::wstring& key, const std::wstring& name,
                            std::uint32_t value) = 0;
    virtual bool WriteBinary(RootKey root, const std::wstring& key, const std::wstring& name,
                             const std::string& value) = 0;
};

}  // namespace dovani::platform
