#include "toolkit/RegistryWrites.h"

#include "platform/PlatformError.h"

namespace dovani::toolkit {

namespace {

[[noreturn]] void RaiseLastError(model::SetupContext& ctx) {
    const std::wstring text = ctx.os.system.SystemMessage(ctx.os.system.LastError());
    ctx.Log(L"  레지스트리 쓰기 실패: " + text);
    throw platform::PlatformError(text);
}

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

void LogWrite(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
              const std::wstring& name, const std::wstring& value) {
    ctx.Log(L"레지스트리 쓰기: " + RootName(root) + L"\\" + key + L" \"" + name + L"\" = " + value);
}

}  // namespace

void WriteRegistryString(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                         const std::wstring& name, const std::wstring& value) {
    LogWrite(ctx, root, key, name, L"\"" + value + L"\"");
    if (!ctx.os.registry.WriteString(root, key, name, value)) RaiseLastError(ctx);
}

void WriteRegistryDword(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                        const std::wstring& name, std::uint32_t value) {
    LogWrite(ctx, root, key, name, L"DWORD " + std::to_wstring(value));
    if (!ctx.os.registry.WriteDword(root, key, name, value)) RaiseLastError(ctx);
}

}  // namespace dovani::toolkit
