/*
 * Maps the platform::Registry port onto the Windows registry, opening and creating keys in the
 * 32-bit view. Small helpers open or create keys, read raw values with their type, and write them.
 * The public methods add type checks and decode strings, numbers, lists and bytes. Handles live in
 * RegKey. Failures end in false, an empty optional or a shorter list, and most leave the registry
 * status as the last-error code through Succeeded.
 */
#include "platform/win32/Win32Registry.h"

#include <cstring>

#include "platform/win32/Handles.h"

namespace dovani::win32 {

namespace {

using platform::RootKey;
using platform::ValueType;

// This is added to every open and create, so a 64-bit process sees the same keys a 32-bit process
// would.
constexpr REGSAM kView = KEY_WOW64_32KEY;
constexpr DWORD kMaxKeyName = 256;      // 255 characters and the terminating zero
constexpr DWORD kMaxValueName = 16384;  // 16383 characters and the terminating zero

HKEY RootHandle(RootKey root) {
    switch (root) {
        case RootKey::LocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RootKey::CurrentUser:
            return HKEY_CURRENT_USER;
        case RootKey::Users:
            return HKEY_USERS;
        case RootKey::ClassesRoot:
            return HKEY_CLASSES_ROOT;
    }
    // Reached only for a value outside the enum; such a root falls back to the current user.
    return HKEY_CURRENT_USER;
}

// Passes a registry status on as the last-error code; true on success.
bool Succeeded(LSTATUS status) {
    if (status == ERROR_SUCCESS) return true;
    ::SetLastError(static_cast<DWORD>(status));
    return false;
}

RegKey OpenKey(HKEY parent, const std::wstring& key, REGSAM access) {
    RegKey handle;
    // On failure the handle stays empty and the status is kept as the last error, so callers test
    // the handle rather than a status.
    Succeeded(::RegOpenKeyExW(parent, key.c_str(), 0, access | kView, handle.Receive()));
    return handle;
}

RegKey OpenKey(RootKey root, const std::wstring& key, REGSAM access) {
    return OpenKey(RootHandle(root), key, access);
}

RegKey CreateOrOpenKey(RootKey root, const std::wstring& key, REGSAM access) {
    RegKey handle;
    // Creates any missing keys along the path, and opens the key if it already exists.
    Succeeded(::RegCreateKeyExW(RootHandle(root), key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                access | kView, nullptr, handle.Receive(), nullptr));
    return handle;
}

std::vector<std::wstring> EnumSubKeys(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        // length goes in as the buffer size and comes back as the name's length without its zero.
        wchar_t name[kMaxKeyName];
        DWORD length = kMaxKeyName;
        const LSTATUS status =
            ::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // Any other error ends the list early, and the names found so far are returned.
        if (!Succeeded(status)) break;
        names.emplace_back(name, length);
    }
    return names;
}

// A key with all its subkeys: the registry deletes only keys without subkeys.
bool DeleteTree(HKEY parent, const std::wstring& name) {
    {
        // The key is opened in its own scope, so its handle is closed before RegDeleteKeyW removes
        // it.
        const RegKey key = OpenKey(parent, name, KEY_READ | KEY_WRITE);
        if (!key) return false;
        // All names are read before anything is deleted, so removing subkeys cannot shift the
        // enumeration indices.
        for (const auto& sub : EnumSubKeys(key.Get())) {
            // The walk is depth first: each subkey is emptied and removed before its parent. The
            // first failure stops the walk and leaves the rest in place.
            if (!DeleteTree(key.Get(), sub)) return false;
        }
    }
    return Succeeded(::RegDeleteKeyW(parent, name.c_str()));
}

struct RawValue {
    DWORD type = REG_NONE;
    std::string data;
};

std::optional<RawValue> QueryValue(RootKey root, const std::wstring& key,
                                   const std::wstring& name) {
    const RegKey handle = OpenKey(root, key, KEY_QUERY_VALUE);
    if (!handle) return std::nullopt;
    RawValue value;
    DWORD size = 0;
    // The first call passes no buffer and only learns the size and type.
    LSTATUS status =
        ::RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &value.type, nullptr, &size);
    // If the value grows between calls, ERROR_MORE_DATA updates size and the loop reads again.
    // Example: a 10-byte value becomes 20 bytes, so the second call reports 20 and the third reads
    // it whole.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.data.resize(size);
        status = ::RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &value.type,
                                    reinterpret_cast<BYTE*>(value.data.data()), &size);
        if (status == ERROR_SUCCESS) {
            // Shrinks the buffer to the bytes actually returned, in case the value got smaller.
            value.data.resize(size);
            return value;
        }
    }
    // Any other status, such as a missing value, becomes the last error.
    Succeeded(status);
    return std::nullopt;
}

std::optional<RawValue> QueryTyped(RootKey root, const std::wstring& key, const std::wstring& name,
                                   std::initializer_list<DWORD> types) {
    auto value = QueryValue(root, key, name);
    if (!value) return std::nullopt;
    // The value passes only if its stored type is one of those listed.
    for (const DWORD type : types) {
        if (value->type == type) return value;
    }
    ::SetLastError(ERROR_INVALID_DATATYPE);
    return std::nullopt;
}

bool SetValue(RootKey root, const std::wstring& key, const std::wstring& name, DWORD type,
              const void* data, std::size_t size) {
    // A missing key path is created rather than failing the write.
    const RegKey handle = CreateOrOpenKey(root, key, KEY_SET_VALUE);
    if (!handle) return false;
    return Succeeded(::RegSetValueExW(handle.Get(), name.c_str(), 0, type,
                                      static_cast<const BYTE*>(data), static_cast<DWORD>(size)));
}

}  // namespace

bool Win32Registry::KeyExists(RootKey root, const std::wstring& key) {
    return OpenKey(root, key, KEY_READ).Valid();
}

bool Win32Registry::CreateKey(RootKey root, const std::wstring& key) {
    return CreateOrOpenKey(root, key, KEY_WRITE).Valid();
}

bool Win32Registry::DeleteKey(RootKey root, const std::wstring& key) {
    const auto slash = key.find_last_of(L'\\');
    // A name without a backslash is a direct child of the root.
    if (slash == std::wstring::npos) return DeleteTree(RootHandle(root), key);
    // Only the last segment is deleted, together with its subtree. Example: L"A\\B\\C" opens A\\B
    // and deletes C.
    const RegKey parent = OpenKey(root, key.substr(0, slash), KEY_READ | KEY_WRITE);
    return parent && DeleteTree(parent.Get(), key.substr(slash + 1));
}

std::vector<std::wstring> Win32Registry::SubKeyNames(RootKey root, const std::wstring& key) {
    const RegKey handle = OpenKey(root, key, KEY_READ);
    if (!handle) return {};
    return EnumSubKeys(handle.Get());
}

bool Win32Registry::ValueExists(RootKey root, const std::wstring& key, const std::wstring& name) {
    const RegKey handle = OpenKey(root, key, KEY_QUERY_VALUE);
    // Passing no type or buffer asks only whether the value is there.
    return handle && Succeeded(::RegQueryValueExW(handle.Get(), name.c_str(), nullptr, nullptr,
                                                  nullptr, nullptr));
}

ValueType Win32Registry::GetValueType(RootKey root, const std::wstring& key,
                                      const std::wstring& name) {
    const RegKey handle = OpenKey(root, key, KEY_QUERY_VALUE);
    DWORD type = REG_NONE;
    if (!handle || !Succeeded(::RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &type,
                                                 nullptr, nullptr))) {
        return ValueType::None;
    }
    switch (type) {
        case REG_SZ:
            return ValueType::String;
        case REG_EXPAND_SZ:
            return ValueType::ExpandString;
        case REG_DWORD:
            return ValueType::Dword;
        case REG_BINARY:
            return ValueType::Binary;
        case REG_MULTI_SZ:
            return ValueType::MultiString;
        // Any other type, such as REG_QWORD, reports None, the same as a missing value.
        default:
            return ValueType::None;
    }
}

std::vector<std::wstring> Win32Registry::ValueNames(RootKey root, const std::wstring& key) {
    const RegKey handle = OpenKey(root, key, KEY_READ);
    if (!handle) return {};
    std::vector<std::wstring> names;
    // One buffer of the largest allowed value-name size is reused for every index.
    std::wstring name(kMaxValueName, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = kMaxValueName;
        const LSTATUS status = ::RegEnumValueW(handle.Get(), index, name.data(), &length, nullptr,
                                               nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS || !Succeeded(status)) break;
        names.emplace_back(name.data(), length);
    }
    return names;
}

bool Win32Registry::DeleteValue(RootKey root, const std::wstring& key, const std::wstring& name) {
    const RegKey handle = OpenKey(root, key, KEY_SET_VALUE);
    return handle && Succeeded(::RegDeleteValueW(handle.Get(), name.c_str()));
}

std::optional<std::wstring> Win32Registry::ReadString(RootKey root, const std::wstring& key,
                                                      const std::wstring& name) {
    const auto value = QueryTyped(root, key, name, {REG_SZ, REG_EXPAND_SZ});
    if (!value) return std::nullopt;
    // An odd trailing byte is dropped by the division. Example: 7 bytes give 3 characters.
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
    // The stored data may or may not carry its terminating zero; the text ends at the first one.
    const auto zero = text.find(L'\0');
    if (zero != std::wstring::npos) text.resize(zero);
    return text;
}

std::optional<std::uint32_t> Win32Registry::ReadDword(RootKey root, const std::wstring& key,
                                                      const std::wstring& name) {
    const auto value = QueryTyped(root, key, name, {REG_DWORD});
    if (!value) return std::nullopt;
    // Data that is not exactly four bytes is refused with ERROR_INVALID_DATA.
    if (value->data.size() != sizeof(std::uint32_t)) {
        ::SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    std::uint32_t number = 0;
    std::memcpy(&number, value->data.data(), sizeof(number));
    return number;
}

std::optional<std::vector<std::wstring>> Win32Registry::ReadMultiString(RootKey root,
                                                                        const std::wstring& key,
                                                                        const std::wstring& name) {
    const auto value = QueryTyped(root, key, name, {REG_MULTI_SZ});
    if (!value) return std::nullopt;
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
    // The list ends at an empty string; data written by hand may lack the final zeros.
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto zero = text.find(L'\0', start);
        const auto end = zero == std::wstring::npos ? text.size() : zero;
        // Example: "a\0b\0\0" gives a and b, and "a\0b" with no closing zeros also gives a and b.
        if (end == start) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> Win32Registry::ReadBinary(RootKey root, const std::wstring& key,
                                                     const std::wstring& name) {
    const auto value = QueryTyped(root, key, name, {REG_BINARY});
    if (!value) return std::nullopt;
    return value->data;
}

bool Win32Registry::WriteString(RootKey root, const std::wstring& key, const std::wstring& name,
                                const std::wstring& value, bool expandable) {
    // The size counts the terminating zero, so "ab" is written as 6 bytes.
    return SetValue(root, key, name, expandable ? REG_EXPAND_SZ : REG_SZ, value.c_str(),
                    (value.size() + 1) * sizeof(wchar_t));
}

bool Win32Registry::WriteDword(RootKey root, const std::wstring& key, const std::wstring& name,
                               std::uint32_t value) {
    return SetValue(root, key, name, REG_DWORD, &value, sizeof(value));
}

bool Win32Registry::WriteBinary(RootKey root, const std::wstring& key, const std::wstring& name,
                                const std::string& value) {
    return SetValue(root, key, name, REG_BINARY, value.data(), value.size());
}

}  // namespace dovani::win32
