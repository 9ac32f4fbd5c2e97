/*
 * Wraps the platform registry port so that every change gets a log line. The throwing writers log
 * the attempt; on refusal they log the system's message and raise platform::PlatformError. The
 * other operations log a refusal and return false, keeping the last-error code. Create and delete
 * check existence first, so they log only real changes.
 */
#include "toolkit/RegistryWrites.h"

#include "platform/PlatformError.h"

namespace dovani::toolkit {

namespace {

// Reads the last error before anything is logged, and the thrown error carries the same message
// that was logged.
[[noreturn]] void RaiseLastError(model::SetupContext& ctx) {
    const std::wstring text = ctx.os.system.SystemMessage(ctx.os.system.LastError());
    ctx.Log(L"  레지스트리 쓰기 실패: " + text);
    throw platform::PlatformError(text);
}

// ClassesRoot breaks out of the switch, so it and any unlisted value give "HKCR".
std::wstring RootName(platform::RootKey root) {
    switch (root) {
        case platform::RootKey::LocalMachine:
            return L"HKLM";
        case platform::RootKey::CurrentUser:
            return L"HKCU";
        case platform::RootKey::Users:
            return L"HKU";
        case platform::RootKey::ClassesRoot:
            break;
    }
    return L"HKCR";
}

std::wstring KeyName(platform::RootKey root, const std::wstring& key) {
    return RootName(root) + L"\\" + key;
}

// Logs the refusal without disturbing the last-error code the caller may still report.
bool Refused(model::SetupContext& ctx, const std::wstring& action, const std::wstring& subject) {
    const auto code = ctx.os.system.LastError();
    ctx.Log(action + L" 실패: " + subject + ctx.os.system.SystemMessage(code));
    ctx.os.system.SetLastError(code);
    // Returns false so that callers can return its result directly.
    return false;
}

void LogWrite(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
              const std::wstring& name, const std::wstring& value) {
    ctx.Log(L"레지스트리 쓰기: " + KeyName(root, key) + L" \"" + name + L"\" = " + value);
}

}  // namespace

void WriteRegistryString(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                         const std::wstring& name, const std::wstring& value) {
    // The string value is logged in quotes (the DWORD as "DWORD n") before the write is attempted.
    LogWrite(ctx, root, key, name, L"\"" + value + L"\"");
    if (!ctx.os.registry.WriteString(root, key, name, value)) RaiseLastError(ctx);
}

void WriteRegistryDword(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                        const std::wstring& name, std::uint32_t value) {
    LogWrite(ctx, root, key, name, L"DWORD " + std::to_wstring(value));
    if (!ctx.os.registry.WriteDword(root, key, name, value)) RaiseLastError(ctx);
}

bool TryWriteRegistryString(model::SetupContext& ctx, platform::RootKey root,
                            const std::wstring& key, const std::wstring& name,
                            const std::wstring& value) {
    LogWrite(ctx, root, key, name, L"\"" + value + L"\"");
    if (ctx.os.registry.WriteString(root, key, name, value)) return true;
    // The subject is empty because LogWrite has already named the key and value on the line
    // before.
    return Refused(ctx, L"  레지스트리 쓰기", L"");
}

bool CreateRegistryKey(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key) {
    // Existence is taken before CreateKey, so only a key that had to be made is logged.
    const bool existed = ctx.os.registry.KeyExists(root, key);
    if (!ctx.os.registry.CreateKey(root, key)) {
        return Refused(ctx, L"레지스트리 키 만들기", KeyName(root, key) + L": ");
    }
    if (!existed) ctx.Log(L"레지스트리 키 만듦: " + KeyName(root, key));
    return true;
}

bool DeleteRegistryValue(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                         const std::wstring& name) {
    // A value that is already missing counts as deleted: the result is true, with no log line.
    if (!ctx.os.registry.ValueExists(root, key, name)) return true;
    const std::wstring what = KeyName(root, key) + L" \"" + name + L"\"";
    if (!ctx.os.registry.DeleteValue(root, key, name)) {
        return Refused(ctx, L"레지스트리 값 삭제", what + L": ");
    }
    ctx.Log(L"레지스트리 값 삭제: " + what);
    return true;
}

bool DeleteRegistryKey(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key) {
    // In the same way, a missing key returns true without a log line.
    if (!ctx.os.registry.KeyExists(root, key)) return true;
    if (!ctx.os.registry.DeleteKey(root, key)) {
        return Refused(ctx, L"레지스트리 키 삭제", KeyName(root, key) + L": ");
    }
    ctx.Log(L"레지스트리 키 삭제: " + KeyName(root, key));
    return true;
}

}  // namespace dovani::toolkit
