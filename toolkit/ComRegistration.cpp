/*
 * Loads a COM library through os.comLibraries, calls its register or unregister entry and turns
 * the outcome into a thrown PlatformError or a bool. The SetupContext overloads add a support log
 * line around the Platform ones.
 */
#include "toolkit/ComRegistration.h"

#include <cstdio>

#include "platform/PlatformError.h"

namespace dovani::toolkit {

namespace {

// The text of a failure code the system has no message for, as COM tools show it.
std::wstring ComErrorText(platform::SystemInfo& system, std::uint32_t code) {
    std::wstring text = system.SystemMessage(code);
    if (!text.empty()) return text;
    wchar_t buffer[32];
    // With no system text, the code shows as eight hex digits, so 0x80070005 would read "OLE error
    // 80070005".
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"OLE error %08X", code);
    return buffer;
}

}  // namespace

void RegisterComLibrary(platform::Platform& os, const std::wstring& fileName) {
    const auto library = os.comLibraries.Load(fileName);
    if (!library) {
        throw platform::PlatformError(fileName + L": " +
                                      os.system.SystemMessage(os.system.LastError()));
    }
    const auto result = library->Call(platform::ComServerEntry::Register);
    // No result means that the entry could not be called; the last error gives the reason.
    if (!result) throw platform::PlatformError(os.system.SystemMessage(os.system.LastError()));
    // Only negative HRESULTs are failures, so S_FALSE (1) and other positive codes count as
    // success; the same rule holds for unregistering.
    if (*result < 0) {
        throw platform::PlatformError(ComErrorText(os.system, static_cast<std::uint32_t>(*result)));
    }
}

bool UnregisterComLibrary(platform::Platform& os, const std::wstring& fileName) {
    const auto library = os.comLibraries.Load(fileName);
    if (!library) return false;
    const auto result = library->Call(platform::ComServerEntry::Unregister);
    return result && *result >= 0;
}

void RegisterComLibrary(model::SetupContext& ctx, const std::wstring& fileName) {
    // A refusal ends the chain, whose log line gives the system's text.
    ctx.Log(L"COM 등록: " + fileName);
    RegisterComLibrary(ctx.os, fileName);
}

bool UnregisterComLibrary(model::SetupContext& ctx, const std::wstring& fileName) {
    const bool done = UnregisterComLibrary(ctx.os, fileName);
    ctx.Log(L"COM 등록 해제: " + fileName + (done ? L"" : L" (실패)"));
    return done;
}

}  // namespace dovani::toolkit
