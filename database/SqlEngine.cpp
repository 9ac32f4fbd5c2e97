/*
 * Installs the SQL Server edition chosen in SQLEngineComboBox. InstallSQLEngine first checks the
 * choice, the Windows version, the computer and user names and the Administrator logon. RunEdition
 * then hands the download and the unattended setup to one procedure per edition, which returns its
 * failure text instead of showing it. Afterwards the installed version must equal the edition's
 * entry in kRequiredVersion. SQL Server 2000 also gets its client tools, and the engine is moved
 * to its TCP port.
 */
#include "database/SqlEngine.h"

#include <array>
#include <optional>
#include <string>

#include "database/SqlNetwork.h"
#include "model/ComponentBoxes.h"
#include "model/Text.h"
#include "toolkit/ArchiveUnpack.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/InstalledVersions.h"

namespace dovani::database {

namespace {

using enum model::ControlId;
using toolkit::ProgramWindow;
using toolkit::WaitFor;

const wchar_t* const kNotOnVista =
    L"%s은(는)\rWindows Vista, Windows 7 이상에는 설치할 수 없습니다.";
const wchar_t* const kNameWarning =
    L"%s 이름에 영문(또는 숫자) 이외의 값이 있으면 데이터베이스를 설치 시 문제가 발생합니다.\r"
    L"이 설치 프로그램을 종료하고 컴퓨터 및 사용자 이름을 모두 영문으로 수정 하기를 권장합니다.\r"
    L"\r경고를 무시하고 계속 설치 하시겠습니까?";
const wchar_t* const kAdministratorOnly =
    L"Windows Vista, Windows 7 이상에서는 'Administrator'로 로그인해야\rMicrosoft SQL Server를 "
    L"설치할 수 있습니다.\r재부팅 후 로그인 시 'Administrator'를 선택해 주십시오.";
const wchar_t* const kInstallFailed = L"%s을(를) 설치하지 못했습니다.\r";
const wchar_t* const kCopying = L"%s 복사 중...";

// The 2008 R2 package is picked by ctx.state.Windows64bit.
const wchar_t* const kSql2008R2Package64 = L"SQLEXPRWT_x64_KOR.exe";
const wchar_t* const kSql2008R2Package32 = L"SQLEXPRWT_x86_KOR.exe";
const wchar_t* const kSql2005Package = L"SQLEXPR_ADV_KOR.exe";
// SQL Server 2000 arrives as two 7z archives: the engine is unpacked into the SQL folder under the
// source folder, and the tools go into the tools folder of the installed engine.
const wchar_t* const kSql2000Package = L"SQL2000SP4.7z";
const wchar_t* const kSql2000Tools = L"SQL2000Tool.7z";
const wchar_t* const kSql2000Folder = L"SQL";
const wchar_t* const kSql2000Setup = L"Setup.exe";

const wchar_t* const kToolsKey =
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\80\\Tools\\ClientSetup";
const wchar_t* const kDefaultToolsFolder = L"C:\\Program Files\\Microsoft SQL Server\\80\\Tools";
const std::array<const wchar_t*, 5> kToolLibraries = {L"Dtsui.dll", L"Sqldmo.dll", L"Sqlns.dll",
                                                      L"Sqllex.dll", L"Sqlmmc.dll"};
const wchar_t* const kEnterpriseManager = L"SQL Server Enterprise Manager.msc";
const wchar_t* const kEnterpriseManagerName = L"엔터프라이즈 관리자";
const wchar_t* const kSqlServerGroup = L"Microsoft SQL Server";

// What SQLVersion reads after each edition's setup has done its work.
constexpr std::array<double, 3> kRequiredVersion = {10.5, 9, 8};

struct Names {
    std::wstring computer;
    std::wstring user;
};

// Reports whichever call last set the system error, so callers build it right after the failing
// step.
std::wstring LastErrorText(model::SetupContext& ctx) {
    return ctx.os.system.SystemMessage(ctx.os.system.LastError());
}

std::wstring InstallFailedText(model::SetupContext& ctx, const std::wstring& edition) {
    return model::Format(kInstallFailed, {edition}) + LastErrorText(ctx);
}

std::wstring DownloadFailedText(model::SetupContext& ctx, const std::wstring& edition,
                                const std::wstring& file) {
    return toolkit::DownloadFailedText(edition, file) + L"\r" + LastErrorText(ctx);
}

// An installer property with a blank or a double quote in its value would otherwise spill into
// the properties after it; plain values go as they are.
std::wstring PropertyValue(const std::wstring& value) {
    // For example, Pa ss"1 becomes "Pa ss""1": the inner quote is doubled and the whole value is
    // wrapped. Secret1 passes unchanged, and so does an empty value.
    if (value.find_first_of(L" \t\"") == std::wstring::npos) return value;
    std::wstring quoted = L"\"";
    for (const wchar_t c : value) {
        quoted += c;
        if (c == L'"') quoted += c;
    }
    return quoted + L"\"";
}

bool IsVistaOrLater(const model::SetupContext& ctx) {
    return ctx.state.WindowsMajorVersion >= 6;
}

// The question is asked once per name; false when the user stops the installation.
bool AcceptName(model::SetupContext& ctx, const std::wstring& name, const wchar_t* word) {
    // A name without a double-byte character passes with no question; otherwise the user's answer
    // to the confirmation decides.
    if (!HasDoubleByteCharacter(ctx.os.system, name)) return true;
    return ctx.messages.ShowConfirmation(model::Format(kNameWarning, {word}));
}

// Vista and later run the setups only for the built-in Administrator, whose account is switched
// on here for the user's next logon.
bool CheckAdministrator(model::SetupContext& ctx, const std::wstring& user) {
    // The comparison is made in lower case, so Administrator in any casing passes, and before
    // Vista the check always passes. After switching the account on, false still stops this
    // installation, because the user must log on again as Administrator.
    if (!IsVistaOrLater(ctx) || model::LowerCase(user) == L"administrator") return true;
    ctx.messages.ShowError(kAdministratorOnly);
    toolkit::ExecuteAndWait(ctx, L"net", L"user administrator /active:yes", L"",
                            ProgramWindow::Hidden, WaitFor::End);
    return false;
}

// The outcome of an edition's procedure: empty when its setup ran, else the one message.
using Failure = std::optional<std::wstring>;

// The setup runs quietly on the default instance with TCP enabled, and it gives the installing
// Windows account sysadmin rights next to sa.
Failure Install2008R2(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                      const DatabaseCredentials& credentials, const std::wstring& edition,
                      const Names& names) {
    const std::wstring account = names.computer + L"\\" + names.user;
    const wchar_t* package = ctx.state.Windows64bit ? kSql2008R2Package64 : kSql2008R2Package32;
    if (!toolkit::DownloadSetupFiles(ctx, server, edition, package, toolkit::DateCheck::On,
                                     toolkit::CommonPackageAddress(server))) {
        return InstallFailedText(ctx, edition);
    }
    const std::wstring parameters =
        L"/QUIETSIMPLE /IACCEPTSQLSERVERLICENSETERMS /ACTION=Install /FEATURES=SQL,IS,Tools "
        L"/INSTANCEID=MSSQLSERVER /INSTANCENAME=MSSQLSERVER /SAPWD=\"" +
        credentials.SAPassword +
        L"\" /SECURITYMODE=\"SQL\" /SQLCOLLATION=\"Korean_Wansung_CI_AS\" "
        L"/SQLSVCACCOUNT=\"NT AUTHORITY\\SYSTEM\" /ISSVCACCOUNT=\"NT AUTHORITY\\NetworkService\" "
        L"/SQLSYSADMINACCOUNTS=\"" +
        account + L"\" /TCPENABLED=1 ";
    if (!toolkit::ExecuteSetupPackage(ctx, ctx.state.SourceFolder + package, parameters, edition)) {
        return InstallFailedText(ctx, edition);
    }
    return std::nullopt;
}

// The sa password and the user name are the only values not fixed in the text, so they alone go
// through PropertyValue.
Failure Install2005(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                    const DatabaseCredentials& credentials, const std::wstring& edition,
                    const Names& names) {
    if (!toolkit::DownloadSetupFiles(ctx, server, edition, kSql2005Package, toolkit::DateCheck::On,
                                     toolkit::CommonPackageAddress(server))) {
        return DownloadFailedText(ctx, edition, kSql2005Package);
    }
    const std::wstring parameters =
        L"/qb INSTANCENAME=MSSQLSERVER ADDLOCAL=ALL SAPWD=" +
        PropertyValue(credentials.SAPassword) + L" USERNAME=" + PropertyValue(names.user) +
        L" SECURITYMODE=SQL SQLCOLLATION=Korean_Wansung_CI_AS SQLAUTOSTART=1 "
        L"SQLBROWSERAUTOSTART=0 ENABLERANU=1 EXTERNALCONTROL=1 MSINEWINSTANCE=1 "
        L"REBOOT=ReallySuppress DISABLENETWORKPROTOCOLS=0 ";
    if (!toolkit::ExecuteSetupPackage(ctx, ctx.state.SourceFolder + kSql2005Package, parameters,
                                      edition)) {
        return InstallFailedText(ctx, edition);
    }
    return std::nullopt;
}

Failure Install2000(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                    const DatabaseCredentials& credentials, const std::wstring& edition) {
    const auto results = toolkit::DownloadFiles(
        ctx, server, edition, {toolkit::SevenZipProgram, kSql2000Package, kSql2000Tools},
        toolkit::DateCheck::On, toolkit::CommonPackageAddress(server));
    // All three downloads must succeed; a short result list or any failed entry is reported under
    // the engine archive's name.
    const bool complete = results.size() == 3 && results[0] && results[1] && results[2];
    if (!complete) return DownloadFailedText(ctx, edition, kSql2000Package);

    ctx.messages.ShowProgress(model::Format(kCopying, {edition}));
    const std::wstring& source = ctx.state.SourceFolder;
    if (!toolkit::UnpackArchive(ctx, source + kSql2000Folder, source + kSql2000Package)) {
        return InstallFailedText(ctx, edition);
    }
    const std::wstring setup = source + kSql2000Folder + L"\\" + kSql2000Setup;
    const std::wstring parameters = L"SAPWD=" + PropertyValue(credentials.SAPassword) +
                                    L" SECURITYMODE=SQL DISABLENETWORKPROTOCOLS=0";
    // Unlike the packaged editions, the unpacked Setup.exe runs with its window shown and is
    // waited on until it ends.
    if (!toolkit::ExecuteAndWait(ctx, setup, parameters, edition, ProgramWindow::Shown,
                                 WaitFor::End)) {
        return InstallFailedText(ctx, edition);
    }
    return std::nullopt;
}

// The default branch serves Sql2000Msde, since InstallSQLEngine passes only indexes 0 to 2.
Failure RunEdition(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                   const DatabaseCredentials& credentials, int edition,
                   const std::wstring& displayName, const Names& names) {
    switch (edition) {
        case Sql2008R2Express:
            return Install2008R2(ctx, server, credentials, displayName, names);
        case Sql2005Express:
            return Install2005(ctx, server, credentials, displayName, names);
        default:
            return Install2000(ctx, server, credentials, displayName);
    }
}

// When SQLPath is missing or empty, kDefaultToolsFolder is used.
std::wstring ToolsFolder(model::SetupContext& ctx) {
    const auto folder =
        ctx.os.registry.ReadString(platform::RootKey::LocalMachine, kToolsKey, L"SQLPath");
    return folder.value_or(L"").empty() ? kDefaultToolsFolder : *folder;
}

// The client tools are a convenience: nothing here fails the step.
void InstallClientTools(model::SetupContext& ctx, const std::wstring& edition,
                        const ProgramMenuShortcut& createShortcut) {
    // Nothing is unpacked when the tools folder does not exist. Otherwise the archive lands in it,
    // and the five libraries in its Binn subfolder are registered silently, with each result
    // ignored.
    const std::wstring tools = ToolsFolder(ctx);
    if (!ctx.os.files.DirectoryExists(tools)) return;
    ctx.messages.ShowProgress(model::Format(kCopying, {edition}));
    if (!toolkit::UnpackArchive(ctx, tools, ctx.state.SourceFolder + kSql2000Tools)) return;
    const std::wstring binaries = model::IncludeBackslash(tools) + L"Binn\\";
    for (const wchar_t* library : kToolLibraries) {
        toolkit::ExecuteAndWait(ctx, L"regsvr32.exe", L"/s \"" + binaries + library + L"\"", L"",
                                ProgramWindow::Hidden, WaitFor::End);
    }
    // An empty function object skips the Start-menu link.
    if (createShortcut) {
        createShortcut(binaries + kEnterpriseManager, kEnterpriseManagerName, kSqlServerGroup);
    }
}

}  // namespace

// The name is converted to the system code page and every byte is tested as a lead byte; the cast
// keeps bytes of 0x80 and above from turning negative. An empty name gives false.
bool HasDoubleByteCharacter(platform::SystemInfo& system, const std::wstring& name) {
    for (const char byte : system.ToSystemCodePage(name)) {
        if (system.IsDbcsLeadByte(static_cast<unsigned char>(byte))) return true;
    }
    return false;
}

bool InstallSQLEngine(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                      const DatabaseCredentials& credentials,
                      const ProgramMenuShortcut& createShortcut) {
    auto& w = ctx.window;
    const int edition = w[SQLEngineComboBox].itemIndex;
    // An unticked box or an index outside 0..2, such as -1 with no row selected, means there is
    // nothing to install and counts as success.
    if (!model::IsSelected(w, SQLEngineCheckBox) || edition < 0 || edition > 2) return true;
    const std::wstring displayName = model::SelectedText(w, SQLEngineComboBox);
    if (edition == Sql2000Msde && IsVistaOrLater(ctx)) {
        ctx.messages.ShowError(model::Format(kNotOnVista, {displayName}));
        return false;
    }

    const Names names{ctx.os.system.ComputerName(), ctx.os.system.UserName()};
    if (!AcceptName(ctx, names.computer, L"컴퓨터")) return false;
    if (!AcceptName(ctx, names.user, L"사용자 계정")) return false;
    if (!CheckAdministrator(ctx, names.user)) return false;

    // Only a failed setup unticks the engine box; the other stops leave the choice as it was.
    if (const Failure failure = RunEdition(ctx, server, credentials, edition, displayName, names)) {
        w.SetChecked(SQLEngineCheckBox, false);
        ctx.messages.ShowError(*failure);
        return false;
    }
    toolkit::CheckInstalledVersions(ctx, false);
    // The index is the edition: 0 needs 10.5, 1 needs 9 and 2 needs 8, and any other reading is
    // reported as a failed installation.
    if (ctx.state.SQLVersion != kRequiredVersion[static_cast<std::size_t>(edition)]) {
        ctx.messages.ShowError(InstallFailedText(ctx, displayName));
        return false;
    }
    if (edition == Sql2000Msde) InstallClientTools(ctx, displayName, createShortcut);
    // Both controls are disabled so that the installed engine cannot be chosen again in this run.
    w.SetEnabled(SQLEngineCheckBox, false);
    w.SetEnabled(SQLEngineComboBox, false);
    // A registry write the system refuses throws PlatformError here, which then leaves this
    // function.
    ConfigureSQLNetwork(ctx);
    return true;
}

}  // namespace dovani::database
