/*
 * Installs PowerShell 1.0 for the 2008 R2 Express engine when detection finds an older version or
 * none. It chooses the package by Windows version, bitness and Embedded edition. After a
 * successful install it saves the setup state, restarts Windows and closes the window, then
 * returns false so that the chain stops.
 */
#include "prerequisites/PowerShell.h"

#include <optional>

#include "prerequisites/PackageInstall.h"
#include "toolkit/InstalledVersions.h"

namespace dovani::prerequisites {

namespace {

const wchar_t* const kDisplayName = L"Microsoft Windows PowerShell 1.0";
const wchar_t* const kParameters = L"/quiet /norestart";
const wchar_t* const kXp64File = L"WindowsServer2003.WindowsXP-KB926139-v2-x64-ENU.exe";
constexpr double kRequiredVersion = 1.0;

// XP and Server 2003 on 64-bit share one x64 package. On 32-bit XP, the Embedded edition takes the
// English package and other editions take the Korean one. Versions other than 5.1, 5.2 and 6.0 get
// nullopt.
std::optional<std::wstring> PowerShellFile(int major, int minor, bool windows64bit, bool embedded) {
    if (major == 5 && minor == 1) {
        if (windows64bit) return kXp64File;
        return embedded ? L"WindowsXP-KB926139-v2-x86-ENU.exe"
                        : L"WindowsXP-KB926140-v5-x86-KOR.exe";
    }
    if (major == 5 && minor == 2) {
        return windows64bit ? kXp64File : L"WindowsServer2003-KB926140-v5-x86-KOR.exe";
    }
    if (major == 6 && minor == 0) {
        return windows64bit ? L"Windows6.0-KB928439-x64.msu" : L"Windows6.0-KB928439-x86.msu";
    }
    return std::nullopt;
}

}  // namespace

bool InstallPowerShell(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                       const RestartForResume& restart) {
    const auto& s = ctx.state;
    if (s.PowerShellVersion >= kRequiredVersion ||
        !EngineToInstall(ctx.window, Sql2008R2ExpressRow)) {
        return true;
    }
    const auto file = PowerShellFile(s.WindowsMajorVersion, s.WindowsMinorVersion, s.Windows64bit,
                                     s.WindowsEmbedded);
    // When there is no package for this Windows, the step passes without installing anything.
    if (!file) return true;
    if (!FetchAndRunPackage(ctx, server, kDisplayName, *file, kParameters)) {
        return InstallFailed(ctx, kDisplayName);
    }
    toolkit::CheckInstalledVersions(ctx, false);
    if (s.PowerShellVersion != kRequiredVersion) return InstallFailed(ctx, kDisplayName);
    restart.saveSetupState();
    restart.restartWindows();
    ctx.window.Close();
    // The run ends here; the chain starts again from its first step after the restart.
    return false;
}

}  // namespace dovani::prerequisites
