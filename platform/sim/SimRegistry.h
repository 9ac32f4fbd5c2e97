/*
 * Declares the simulated registry used in place of the real one. Keys own their subkeys through
 * unique_ptr in maps keyed by folded name, and keep values in a vector, which gives the
 * enumeration orders the class promises. The deny list and the four roots are the only state
 * besides the shared SystemInfo that receives error codes.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace dovani::sim {

// The registry as a tree in memory: keys and value names compare without regard to letter case,
// subkeys enumerate alphabetically, values in the order they were first written. The four root
// keys always exist. Writes may be refused below a key, as for a user without rights.
class SimRegistry final : public platform::Registry {
  public:
    // Keeps a reference to the system info, which must outlive the registry; failures are reported
    // there.
    explicit SimRegistry(platform::SystemInfo& system);

    // Writes, creations and deletions at or below the key fail with access denied (5).
    void DenyWrites(platform::RootKey root, const std::wstring& key);
    // Not part of the platform interface, so tests seed multi-string values through this.
    bool WriteMultiString(platform::RootKey root, const std::wstring& key, const std::wstring& name,
                          std::vector<std::wstring> value);
    std::optional<std::vector<std::wstring>> ReadMultiString(platform::RootKey root,
                                                             const std::wstring& key,
                                                             const std::wstring& name) override;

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
    std::optional<std::string> ReadBinary(platform::RootKey root, const std::wstring& key,
                                          const std::wstring& name) override;
    bool WriteString(platform::RootKey root, const std::wstring& key, const std::wstring& name,
                     const std::wstring& value, bool expandable = false) override;
    bool WriteDword(platform::RootKey root, const std::wstring& key, const std::wstring& name,
                    std::uint32_t value) override;
    bool WriteBinary(platform::RootKey root, const std::wstring& key, const std::wstring& name,
                     const std::string& value) override;

  private:
    // One record for every value type: only the field that matches `type` carries data, the others
    // stay at their defaults.
    struct Value {
        std::wstring name{};
        platform::ValueType type = platform::ValueType::None;
        std::wstring text{};
        std::uint32_t dword = 0;
        std::string bytes{};
        std::vector<std::wstring> strings{};
    };
    // `name` is the spelling given when the key was first created, returned by SubKeyNames.
    struct Key {
        std::wstring name;
        std::map<std::wstring, std::unique_ptr<Key>> subkeys;  // by folded name
        std::vector<Value> values;
        Value* Find(const std::wstring& valueName);
    };

    Key* Open(platform::RootKey root, const std::wstring& key);
    Key* OpenOrCreate(platform::RootKey root, const std::wstring& key);
    const Value* Read(platform::RootKey root, const std::wstring& key, const std::wstring& name);
    bool Write(platform::RootKey root, const std::wstring& key, Value value);
    bool Denied(platform::RootKey root, const std::wstring& key) const;
    bool Fail(std::uint32_t code);

    platform::SystemInfo& system_;
    // Always holds exactly the four roots made by the constructor.
    std::map<platform::RootKey, Key> roots_;
    // Each rule is a root and the folded names of the key it covers.
    std::vector<std::pair<platform::RootKey, std::vector<std::wstring>>> denied_;
};

}  // namespace dovani::sim
