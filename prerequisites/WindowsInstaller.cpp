/*
 * Installs Windows Installer 4.5 for the 2008 R2 Express engine when detection reports an older
 * version. It picks the package by Windows 5.1, 5.2 or 6.0 and by bitness. Success requires the
 * refreshed detection to report exactly 4.5.
 */
#include "prerequisites/WindowsInstaller.h"

#include <optional>

#include "prerequisites/PackageInstall.h"
#include "toolkit/InstalledVersions.h"

namespace dovani::prerequisites {

namespace {

const wchar_t* const kDisplayName = L"Microsoft Windows Installer 4.5";
const wchar_t* const kParameters = L"/quiet /norestart";
constexpr double kRequiredVersion = 4.5;

// XP has only a 32-bit package here, so 64-bit XP also gets the x86 file.
std::optional<std::wstring> WindowsInstallerFile(int major, int minor, bool windows64bit) {
    if (major == 5 && minor == 1) return L"WindowsXP-KB942288-v3-x86.exe";
    if (major == 5 && minor == 2) {
        return windows64bit ? L"WindowsServer2003-KB942288-v4-x64.exe"
                            : L"WindowsServer2003-KB942288-v4-x86.exe";
    }
    if (major == 6 && minor == 0) {
        return windows64bit ? L"Windows6.0-KB942288-v2-x64.msu" : L"Windows6.0-KB942288-v2-x86.msu";
    }
    return std::nullopt;
}

}  // namespace

bool InstallWindowsInstaller(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    // Not const, because a Windows without a package records the required version in the shared
    // state.
    auto& s = ctx.state;
    if (s.InstallerVersion >= kRequiredVersion ||
        !EngineToInstall(ctx.window, Sql2008R2ExpressRow)) {
        return true;
    }
    const auto file =
        WindowsInstallerFile(s.WindowsMajorVersion, s.WindowsMinorVersion, s.Windows64bit);
    if (!file) {
        // Later versions of Windows ship what the engine needs; later tests of this run see it so.
        s.InstallerVersion = kRequiredVersion;
        return true;
    }
    // A failed fetch or run returns false after showing the last-error text.
    if (!FetchAndRunPackage(ctx, server, kDisplayName, *file, kParameters)) {
        return InstallFailed(ctx, kDisplayName);
    }
    toolkit::CheckInstalledVersions(ctx, false);
    // The package brings exactly this version; anything else means it did not take.
    if (s.InstallerVersion == kRequiredVersion) return true;
    return InstallFailed(ctx, kDisplayName);
}

}  // namespace dovani::prerequisites
