#include "toolkit/RegistryWrites.h"

#include "platform/PlatformError.h"

namespace dovani::toolkit {

namespace {

[[noreturn]] void RaiseLastError(model::SetupContext& ctx) {
    throw platform::PlatformError(ctx.os.system.SystemMessage(ctx.os.system.LastError()));
}

}  // namespace

void WriteRegistryString(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                         const std::wstring& name, const std::wstring& value) {
    if (!ctx.os.registry.WriteString(root, key, name, value)) RaiseLastError(ctx);
}

void WriteRegistryDword(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                        const std::wstring& name, std::uint32_t value) {
    if (!ctx.os.registry.WriteDword(root, key, name, value)) RaiseLastError(ctx);
}

}  // namespace dovani::toolkit
