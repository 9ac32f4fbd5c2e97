/*
 * Detects the installed .NET Framework, Windows Installer, PowerShell and SQL Server versions and
 * stores each as a number in the setup state. Most probes need both a local-machine registry key
 * and a file under a folder taken from the state. Finding a SQL Server also locks the window's
 * engine controls to that engine, and the optional database check then reads those controls.
 */
#include "toolkit/InstalledVersions.h"

#include <charconv>
#include <string>

#include "toolkit/FileVersion.h"
#include "toolkit/ServiceState.h"

namespace dovani::toolkit {

namespace {

using platform::RootKey;
using Id = model::ControlId;

const wchar_t* const kDotNet35Key = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5";
const wchar_t* const kDotNet35File =
    L"\\Microsoft.NET\\Framework\\v3.5\\Microsoft.Build.Tasks.v3.5.dll";
const wchar_t* const kDotNet20Key = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727";
const wchar_t* const kDotNet20File = L"\\Microsoft.NET\\Framework\\v2.0.50727\\mscorlib.dll";
const wchar_t* const kInstallerFile = L"\\msi.dll";
const wchar_t* const kPowerShellKey = L"SOFTWARE\\Microsoft\\PowerShell\\1";
const wchar_t* const kSql2008Key = L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools";
const wchar_t* const kSql2008File = L"Microsoft SQL Server\\100\\Tools\\Binn\\SQLSVC.DLL";
const wchar_t* const kSql2005Key = L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\90\\Tools";
const wchar_t* const kSql2005File = L"Microsoft SQL Server\\90\\Tools\\Binn\\SQLSVC90.DLL";
const wchar_t* const kSql2000Key =
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\80\\Replication\\ArticleResolver";
const wchar_t* const kSql2000File = L"Microsoft SQL Server\\80\\Tools\\Binn\\sqlsvc.DLL";
// SQL Server 2008 R2 ships its tools from this file version on.
const wchar_t* const kSql2008R2Version = L"2009.100.1600.1";

// These are item indexes of the engine combo box; 2008 and 2008 R2 share entry 0.
enum SqlEngineEntry { Sql2008R2 = 0, Sql2005 = 1, Sql2000 = 2 };

// A component counts as present when its key opens and its file is there.
bool Present(model::SetupContext& ctx, const wchar_t* key, const std::wstring& file) {
    return ctx.os.registry.KeyExists(RootKey::LocalMachine, key) && ctx.os.files.FileExists(file);
}

double DotNetFxVersion(model::SetupContext& ctx) {
    const auto& windows = ctx.state.WindowsFolder;
    // The newer version is tested first, so with both present the result is 3.5; with neither it
    // is 0.
    if (Present(ctx, kDotNet35Key, windows + kDotNet35File)) return 3.5;
    if (Present(ctx, kDotNet20Key, windows + kDotNet20File)) return 2.0;
    return 0;
}

double InstallerVersion(model::SetupContext& ctx) {
    const std::wstring file = ctx.state.SystemFolder + kInstallerFile;
    if (!ctx.os.files.FileExists(file)) return 0;
    // Text that ParseVersionNumber rejects gives 0, just as a missing file does.
    return ParseVersionNumber(GetFileMajorMinorVersion(ctx.os.files, file)).value_or(0);
}

double PowerShellVersion(model::SetupContext& ctx) {
    if (!ctx.os.registry.KeyExists(RootKey::LocalMachine, kPowerShellKey)) return 0;
    const auto install =
        ctx.os.registry.ReadDword(RootKey::LocalMachine, kPowerShellKey, L"Install");
    // Only an Install value of exactly 1 counts as installed.
    return install == 1u ? 1.0 : 0;
}

// Checks and disables the engine check box, and fixes the combo box on the engine that was found.
void LockEngine(model::SetupContext& ctx, SqlEngineEntry entry) {
    ctx.window.SetEnabled(Id::SQLEngineCheckBox, false);
    ctx.window.SetChecked(Id::SQLEngineCheckBox, true);
    ctx.window.SetEnabled(Id::SQLEngineComboBox, false);
    ctx.window.SetItemIndex(Id::SQLEngineComboBox, entry);
}

double SqlVersion(model::SetupContext& ctx) {
    const auto& programFiles = ctx.state.ProgramFilesFolder;
    if (Present(ctx, kSql2008Key, programFiles + kSql2008File)) {
        const auto version = GetFileVersionString(ctx.os.files, programFiles + kSql2008File);
        LockEngine(ctx, Sql2008R2);
        // Below kSql2008R2Version the tools are SQL Server 2008 (10.0); otherwise they are 2008 R2
        // (10.5).
        return version < kSql2008R2Version ? 10.0 : 10.5;
    }
    if (Present(ctx, kSql2005Key, programFiles + kSql2005File)) {
        LockEngine(ctx, Sql2005);
        return 9.0;
    }
    if (Present(ctx, kSql2000Key, programFiles + kSql2000File)) {
        LockEngine(ctx, Sql2000);
        return 8.0;
    }
    return 0;
}

void CheckDatabaseFiles(model::SetupContext& ctx, const DatabaseProbe& databaseOpens) {
    // This check box is the one LockEngine sets. IsSQLServiceRunning may wait out a pending start
    // for minutes.
    if (!ctx.window[Id::SQLEngineCheckBox].checked || !IsSQLServiceRunning(ctx)) return;
    // An empty probe skips the check, and the probe runs only after the service is found running.
    if (!databaseOpens || !databaseOpens()) return;
    ctx.window.SetEnabled(Id::SQLDBFileCheckBox, false);
    ctx.window.SetChecked(Id::SQLDBFileCheckBox, true);
}

}  // namespace

// Accepts only digits and dots, then rejects empty text, a leading or trailing dot and a second
// dot before from_chars converts the text. For example "4.5" gives 4.5 and "4" gives 4.0, while
// ".5", "4.", "1.2.3" and "4a" give nothing.
std::optional<double> ParseVersionNumber(const std::wstring& text) {
    std::string digits;
    for (const wchar_t c : text) {
        if ((c < L'0' || c > L'9') && c != L'.') return std::nullopt;
        digits += static_cast<char>(c);
    }
    const auto point = digits.find('.');
    // Without a dot, point + 1 wraps npos around to 0, which never equals a non-empty size.
    if (digits.empty() || point == 0 || point + 1 == digits.size() ||
        (point != std::string::npos && digits.find('.', point + 1) != std::string::npos)) {
        return std::nullopt;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

void CheckInstalledVersions(model::SetupContext& ctx, bool CheckDatabase,
                            const DatabaseProbe& databaseOpens) {
    auto& state = ctx.state;
    // Each field is zeroed before its probe runs, so a probe that throws leaves 0 rather than an
    // earlier result. SQL is probed last because it sets the check box that the database check
    // reads.
    state.DotNetFxVersion = 0;
    state.DotNetFxVersion = DotNetFxVersion(ctx);
    state.InstallerVersion = 0;
    state.InstallerVersion = InstallerVersion(ctx);
    state.PowerShellVersion = 0;
    state.PowerShellVersion = PowerShellVersion(ctx);
    state.SQLVersion = 0;
    state.SQLVersion = SqlVersion(ctx);
    if (CheckDatabase) CheckDatabaseFiles(ctx, databaseOpens);
}

}  // namespace dovani::toolkit
