/*
 * Implements the in-memory registry as a tree of keys rooted in four fixed roots. Lookups walk the
 * backslash-split path one name at a time through each key's map of case-folded subkey names.
 * Every write, key creation and deletion first checks the deny rules, which match a folded path
 * prefix. Each failure goes through Fail, which stores the Windows error code in SystemInfo's last
 * error and returns false, so callers read LastError after a false or empty result.
 */
#include "platform/sim/SimRegistry.h"

#include <algorithm>

#include "platform/ErrorCodes.h"
#include "platform/sim/SimNames.h"

namespace dovani::sim {

namespace err = platform::err;

namespace {

using platform::RootKey;
using platform::ValueType;

// Splits a key path and folds each name, giving the form the deny rules are stored and compared
// in.
std::vector<std::wstring> FoldedKey(const std::wstring& key) {
    auto names = SplitKey(key);
    for (auto& name : names) name = FoldCase(name);
    return names;
}

}  // namespace

// Linear scan with case-insensitive comparison, so "Path" finds a value first written as "PATH";
// the vector keeps first-write order.
SimRegistry::Value* SimRegistry::Key::Find(const std::wstring& valueName) {
    for (auto& value : values) {
        if (SameName(value.name, valueName)) return &value;
    }
    return nullptr;
}

// Indexing the map default-constructs an empty Key for each root, so roots_.at() succeeds for
// these four; any other RootKey makes at() throw std::out_of_range.
SimRegistry::SimRegistry(platform::SystemInfo& system) : system_(system) {
    for (RootKey root :
         {RootKey::LocalMachine, RootKey::CurrentUser, RootKey::Users, RootKey::ClassesRoot}) {
        roots_[root];
    }
}

// Returns false so callers can end with `return Fail(code);` after recording the error.
bool SimRegistry::Fail(std::uint32_t code) {
    system_.SetLastError(code);
    return false;
}

// The rule is kept folded, so later checks ignore letter case.
void SimRegistry::DenyWrites(RootKey root, const std::wstring& key) {
    denied_.emplace_back(root, FoldedKey(key));
}

// A rule matches when its names are a leading run of the key's names. Deny "Software\A" under
// LocalMachine: "SOFTWARE\a\b" folds to [software, a, b], whose first two names match, so it is
// denied; "Software" alone is shorter than the rule and passes. A rule with an empty key denies
// the whole root.
bool SimRegistry::Denied(RootKey root, const std::wstring& key) const {
    const auto names = FoldedKey(key);
    return std::any_of(denied_.begin(), denied_.end(), [&](const auto& rule) {
        return rule.first == root && rule.second.size() <= names.size() &&
               std::equal(rule.second.begin(), rule.second.end(), names.begin());
    });
}

// An empty path returns the root itself. The first missing name stops the walk with FileNotFound
// and a null result.
SimRegistry::Key* SimRegistry::Open(RootKey root, const std::wstring& key) {
    Key* current = &roots_.at(root);
    for (const auto& name : SplitKey(key)) {
        const auto it = current->subkeys.find(FoldCase(name));
        if (it == current->subkeys.end()) {
            Fail(err::FileNotFound);
            return nullptr;
        }
        current = it->second.get();
    }
    return current;
}

// Creates each missing key on the way and stores the caller's spelling for it. A later call with
// other letter case reaches the same key and keeps the first spelling.
SimRegistry::Key* SimRegistry::OpenOrCreate(RootKey root, const std::wstring& key) {
    Key* current = &roots_.at(root);
    for (const auto& name : SplitKey(key)) {
        auto& slot = current->subkeys[FoldCase(name)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = name;
        }
        current = slot.get();
    }
    return current;
}

// When the key is missing, Open has already set the error; only a missing value is reported here.
const SimRegistry::Value* SimRegistry::Read(RootKey root, const std::wstring& key,
                                            const std::wstring& name) {
    Key* found = Open(root, key);
    if (!found) return nullptr;
    const Value* value = found->Find(name);
    if (!value) Fail(err::FileNotFound);
    return value;
}

// The deny check comes first, so a refused write creates no intermediate keys. A replaced value
// keeps its first spelling and its place in the list, but all of its other fields come from the
// new Value, so data of an old type does not linger.
bool SimRegistry::Write(RootKey root, const std::wstring& key, Value value) {
    if (Denied(root, key)) return Fail(err::AccessDenied);
    Key* target = OpenOrCreate(root, key);
    if (Value* existing = target->Find(value.name)) {
        value.name = existing->name;
        *existing = std::move(value);
    } else {
        target->values.push_back(std::move(value));
    }
    return true;
}

bool SimRegistry::KeyExists(RootKey root, const std::wstring& key) {
    return Open(root, key) != nullptr;
}

// An existing key succeeds even below a deny rule; only a creation that would change the tree is
// refused.
bool SimRegistry::CreateKey(RootKey root, const std::wstring& key) {
    if (Open(root, key)) return true;
    if (Denied(root, key)) return Fail(err::AccessDenied);
    OpenOrCreate(root, key);
    return true;
}

// An empty path names the root, which cannot be deleted and reports access denied. The parent path
// is rebuilt from the remaining names; erasing the map entry frees the whole subtree through its
// unique_ptr.
bool SimRegistry::DeleteKey(RootKey root, const std::wstring& key) {
    auto names = SplitKey(key);
    if (names.empty()) return Fail(err::AccessDenied);
    if (Denied(root, key)) return Fail(err::AccessDenied);
    const std::wstring last = names.back();
    names.pop_back();
    std::wstring parentPath;
    for (const auto& name : names) parentPath += name + L"\\";
    Key* parent = Open(root, parentPath);
    if (!parent || parent->subkeys.erase(FoldCase(last)) == 0) return Fail(err::FileNotFound);
    return true;
}

// The map is ordered by folded name, so names come out alphabetically regardless of case, each in
// its stored spelling. A missing key yields an empty list with FileNotFound set.
std::vector<std::wstring> SimRegistry::SubKeyNames(RootKey root, const std::wstring& key) {
    std::vector<std::wstring> names;
    if (Key* found = Open(root, key)) {
        for (const auto& [folded, subkey] : found->subkeys) names.push_back(subkey->name);
    }
    return names;
}

bool SimRegistry::ValueExists(RootKey root, const std::wstring& key, const std::wstring& name) {
    return Read(root, key, name) != nullptr;
}

// Missing key or value gives ValueType::None, with the error left by Read.
ValueType SimRegistry::GetValueType(RootKey root, const std::wstring& key,
                                    const std::wstring& name) {
    const Value* value = Read(root, key, name);
    return value ? value->type : ValueType::None;
}

std::vector<std::wstring> SimRegistry::ValueNames(RootKey root, const std::wstring& key) {
    std::vector<std::wstring> names;
    if (Key* found = Open(root, key)) {
        for (const auto& value : found->values) names.push_back(value.name);
    }
    return names;
}

// The deny rule is checked before existence, so a denied key reports access denied even when the
// value is absent.
bool SimRegistry::DeleteValue(RootKey root, const std::wstring& key, const std::wstring& name) {
    if (Denied(root, key)) return Fail(err::AccessDenied);
    Key* found = Open(root, key);
    if (!found) return false;
    auto& values = found->values;
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const Value& v) { return SameName(v.name, name); });
    if (it == values.end()) return Fail(err::FileNotFound);
    values.erase(it);
    return true;
}

// Accepts both plain and expandable strings and returns the text unexpanded. A type mismatch
// returns empty without changing the last error.
std::optional<std::wstring> SimRegistry::ReadString(RootKey root, const std::wstring& key,
                                                    const std::wstring& name) {
    const Value* value = Read(root, key, name);
    if (!value || (value->type != ValueType::String && value->type != ValueType::ExpandString))
        return {};
    return value->text;
}

std::optional<std::uint32_t> SimRegistry::ReadDword(RootKey root, const std::wstring& key,
                                                    const std::wstring& name) {
    const Value* value = Read(root, key, name);
    if (!value || value->type != ValueType::Dword) return {};
    return value->dword;
}

std::optional<std::string> SimRegistry::ReadBinary(RootKey root, const std::wstring& key,
                                                   const std::wstring& name) {
    const Value* value = Read(root, key, name);
    if (!value || value->type != ValueType::Binary) return {};
    return value->bytes;
}

std::optional<std::vector<std::wstring>> SimRegistry::ReadMultiString(RootKey root,
                                                                      const std::wstring& key,
                                                                      const std::wstring& name) {
    const Value* value = Read(root, key, name);
    if (!value || value->type != ValueType::MultiString) return {};
    return value->strings;
}

// Designated initializers leave the fields of other types at their defaults; the same holds for
// the writers below.
bool SimRegistry::WriteString(RootKey root, const std::wstring& key, const std::wstring& name,
                              const std::wstring& value, bool expandable) {
    return Write(root, key,
                 Value{.name = name,
                       .type = expandable ? ValueType::ExpandString : ValueType::String,
                       .text = value});
}

bool SimRegistry::WriteDword(RootKey root, const std::wstring& key, const std::wstring& name,
                             std::uint32_t value) {
    return Write(root, key, Value{.name = name, .type = ValueType::Dword, .dword = value});
}

bool SimRegistry::WriteBinary(RootKey root, const std::wstring& key, const std::wstring& name,
                              const std::string& value) {
    return Write(root, key, Value{.name = name, .type = ValueType::Binary, .bytes = value});
}

bool SimRegistry::WriteMultiString(RootKey root, const std::wstring& key, const std::wstring& name,
                                   std::vector<std::wstring> value) {
    return Write(root, key,
                 Value{.name = name, .type = ValueType::MultiString, .strings = std::move(value)});
}

}  // namespace dovani::sim
