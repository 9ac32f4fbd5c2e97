/*
 * Installs the .NET Framework that the chosen SQL Server engine needs: 3.5 SP1 for the 2008 R2
 * Express row and 2.0 SP2 for the 2005 Express row. Each path fetches and runs the framework
 * package, refreshes the detected versions and accepts only the exact version it installed. It
 * then runs its platform hotfixes, whose results are ignored. On Windows Embedded, the imaging
 * component is installed before 3.5, after its codec library is removed.
 */
#include "prerequisites/DotNetFramework.h"

#include "prerequisites/PackageInstall.h"
#include "toolkit/ComRegistration.h"
#include "toolkit/FilePlacement.h"
#include "toolkit/InstalledVersions.h"

namespace dovani::prerequisites {

namespace {

const wchar_t* const kImagingName = L"Microsoft Windows Imaging Component";
const wchar_t* const kImagingFile = L"wic_x86_enu.exe";
const wchar_t* const kImagingLibrary = L"wmphoto.dll";
const wchar_t* const kDotNet35Name = L"Microsoft .NET Framework 3.5 SP1";
const wchar_t* const kDotNet35File = L"dotnetfx35.exe";
const wchar_t* const kDotNet20Name = L"Microsoft .NET Framework 2.0 SP2";
// Framework packages run passively with the Korean language option; hotfixes use
// kPassiveParameters, which has no language option.
const wchar_t* const kFrameworkParameters = L"/passive /norestart /lang:KOR";
const wchar_t* const kPassiveParameters = L"/passive /norestart";

std::wstring DotNet35HotfixFile(bool windows64bit) {
    return windows64bit ? L"NDP35SP1-KB958484-x64.exe" : L"NDP35SP1-KB958484-x86.exe";
}

// Only 64-bit Windows 6.0 gets this additional hotfix; every other platform gets nullopt.
std::optional<std::wstring> DotNet35VistaHotfixFile(int major, int minor, bool windows64bit) {
    if (major != 6 || minor != 0 || !windows64bit) return std::nullopt;
    return L"Windows6.0-KB967190-x64.msu";
}

std::wstring DotNet20File(bool windows64bit) {
    return windows64bit ? L"NetFx20SP2_x64.exe" : L"NetFx20SP2_x86.exe";
}

// Windows 5.x and 6.0 each get a hotfix for their bitness; any other version, for example 6.1,
// gets none.
std::optional<std::wstring> DotNet20HotfixFile(int major, int minor, bool windows64bit) {
    if (major == 5) {
        return windows64bit ? L"NDP20SP2-KB958481-x64.exe" : L"NDP20SP2-KB958481-x86.exe";
    }
    if (major == 6 && minor == 0) {
        return windows64bit ? L"Windows6.0-KB958481-x64.msu" : L"Windows6.0-KB958481-x86.msu";
    }
    return std::nullopt;
}

// The imaging component's setup refuses to run over the codec library that Embedded images
// carry, so that library is unregistered and removed first; whether that works is not judged.
void RemoveImagingLibrary(model::SetupContext& ctx) {
    const std::wstring path = ctx.state.SystemFolder + kImagingLibrary;
    if (!ctx.os.files.FileExists(path)) return;
    toolkit::UnregisterComLibrary(ctx, path);
    toolkit::DeleteFileOrJunction(ctx, path);
}

// A hotfix that cannot be fetched or run leaves the framework as it is: the step goes on.
void InstallHotfix(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                   const std::wstring& displayName, const std::wstring& fileName) {
    FetchAndRunPackage(ctx, server, displayName, fileName, kPassiveParameters);
}

bool InstallDotNet35(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    const auto& s = ctx.state;
    if (s.WindowsEmbedded) {
        RemoveImagingLibrary(ctx);
        if (!FetchAndRunPackage(ctx, server, kImagingName, kImagingFile, kPassiveParameters)) {
            return InstallFailed(ctx, kImagingName);
        }
    }
    if (!FetchAndRunPackage(ctx, server, kDotNet35Name, kDotNet35File, kFrameworkParameters)) {
        return InstallFailed(ctx, kDotNet35Name);
    }
    // Refreshes ctx.state; s refers to it, so the next line sees the newly detected version.
    toolkit::CheckInstalledVersions(ctx, false);
    // Only exactly 3.5 counts; any other detected value fails the step with the system's
    // last-error text.
    if (s.DotNetFxVersion != 3.5) return InstallFailed(ctx, kDotNet35Name);
    InstallHotfix(ctx, server, kDotNet35Name, DotNet35HotfixFile(s.Windows64bit));
    if (const auto vista =
            DotNet35VistaHotfixFile(s.WindowsMajorVersion, s.WindowsMinorVersion, s.Windows64bit)) {
        InstallHotfix(ctx, server, kDotNet35Name, *vista);
    }
    return true;
}

bool InstallDotNet20(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    const auto& s = ctx.state;
    if (!FetchAndRunPackage(ctx, server, kDotNet20Name, DotNet20File(s.Windows64bit),
                            kFrameworkParameters)) {
        return InstallFailed(ctx, kDotNet20Name);
    }
    toolkit::CheckInstalledVersions(ctx, false);
    if (s.DotNetFxVersion != 2.0) return InstallFailed(ctx, kDotNet20Name);
    if (const auto hotfix =
            DotNet20HotfixFile(s.WindowsMajorVersion, s.WindowsMinorVersion, s.Windows64bit)) {
        InstallHotfix(ctx, server, kDotNet20Name, *hotfix);
    }
    return true;
}

}  // namespace

bool InstallDotNetFramework(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    const auto& s = ctx.state;
    if (s.DotNetFxVersion < 3.5 && EngineToInstall(ctx.window, Sql2008R2ExpressRow)) {
        return InstallDotNet35(ctx, server);
    }
    if (s.DotNetFxVersion >= 2.0 || !EngineToInstall(ctx.window, Sql2005ExpressRow)) return true;
    return InstallDotNet20(ctx, server);
}

}  // namespace dovani::prerequisites
