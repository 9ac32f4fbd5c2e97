/*
 * Drives the installer's main window from start to end. The constructor wires the logging dialogs
 * and the event handlers. FormCreate reads the command line, starts the log and refuses bad
 * arguments or unsupported systems. FormShow fills the panel and probes what is installed; it then
 * runs unattended, hands over to a newer installer, or resumes a saved run. FormDestroy removes
 * the working folder and logs the result. The ports reach the rest of the program through
 * context_, whose dialogs are the logging wrapper, and ExitCode derives the process result from
 * the arguments and the log's run record.
 */
#include "core/SetupMain.h"

#include <vector>

#include "core/ExitCodes.h"
#include "core/InstallDriver.h"
#include "core/RestartResume.h"
#include "core/Selection.h"
#include "core/SelfUpdate.h"
#include "core/SetupConst.h"
#include "core/StartupDetection.h"
#include "core/WorkingFolder.h"
#include "database/Firewall.h"
#include "database/SetupDBConfig.h"
#include "deployment/Uninstall.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "toolkit/FilePlacement.h"
#include "toolkit/FileVersion.h"
#include "toolkit/InstalledVersions.h"

namespace dovani::core {

using model::ControlId;
using enum model::ControlId;

namespace {

const wchar_t* const kWindowsXpRequired =
    L"이 프로그램은 'Microsoft Windows XP Service Pack 2' 이상에서 실행됩니다.";
const wchar_t* const kUninstallQuestion = L"%s 프로그램을 제거하시겠습니까?";
const wchar_t* const k64BitNotice =
    L"%s 프로그램은 Microsoft Windows 64bit 환경에 설치는 되지만 정상적인 실행을 보장하지는 "
    L"않습니다.";
const wchar_t* const kKoreanOnly =
    L"This setup program can only be run in Microsoft Windows KOREAN Version.";
const wchar_t* const kDatabaseFilesLabel = L"%s 데이터베이스 파일";

// The Korean language id, the NT platform id, the workstation product type, the embedded suite bit
// and the two 64-bit processor architectures, compared with what the platform reports.
constexpr std::uint16_t kLangKorean = 0x0412;
constexpr std::uint32_t kPlatformNt = 2;
constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint16_t kSuiteEmbedded = 0x40;
constexpr std::uint16_t kArchitectureAmd64 = 9;
constexpr std::uint16_t kArchitectureIa64 = 6;

const wchar_t* const kLogUnwritable = L"로그 파일을 만들 수 없습니다: ";
const wchar_t* const kSelectionMissing =
    L"'/SILENT' 에는 설치할 구성 요소를 '/OPTION=' 으로 지정해야 합니다.";

// The ports with every message box routed through the run's log.
platform::Platform WithDialogs(const platform::Platform& os, platform::Dialogs& dialogs) {
    // Every port is taken from `os` except dialogs, which is the given wrapper.
    return platform::Platform{
        os.system, os.files,        os.registry,   dialogs,         os.pump,      os.processes,
        os.http,   os.checkAndHold, os.shellLinks, os.comLibraries, os.profiles,  os.services,
        os.sql,    os.fonts,        os.power,      os.windows,      os.supportLog};
}

std::wstring YesNo(bool value) {
    return value ? L"예" : L"아니요";
}

std::wstring Hex4(unsigned value) {
    static const wchar_t* const kHex = L"0123456789ABCDEF";
    std::wstring text = L"0x";
    // Four hex digits are built from the top nibble down: 0x0412 takes shifts 12, 8, 4 and 0 to
    // get 0, 4, 1 and 2, which gives "0x0412". Bits above the low 16 are not shown.
    for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(value >> shift) & 15];
    return text;
}

template <typename Table>
std::vector<std::wstring> Names(const Table& table) {
    return {table.begin(), table.end()};
}

}  // namespace

TSetupMainForm::TSetupMainForm(platform::Platform& os, toolkit::UpdateServer server,
                               database::DatabaseCredentials credentials)
    : log_(os.supportLog, os.system),
      dialogs_(os.dialogs, log_),
      os_(WithDialogs(os, dialogs_)),
      server_(std::move(server)),
      messages_(os_.dialogs, window_),
      context_{os_, state_, window_, messages_, &log_},
      credentials_(std::move(credentials)),
      DBConnection_(os.sql) {
    // The passwords are registered with the log in the constructor, before FormCreate writes its
    // first line.
    log_.AddSecret(credentials_.SAPassword);
    log_.AddSecret(credentials_.DatabaseLoginPassword);
    window_.OnClose([this] { FormClose(); });
    window_.OnClick([this](ControlId id) { OnClick(id); });
    window_.OnCheckChanged([this](ControlId id) { CheckBoxClick(context_, id); });
    window_.OnSelect([this](ControlId id) { CheckBoxClick(context_, id); });
}

void TSetupMainForm::OnClick(ControlId id) {
    switch (id) {
        case CloseButton:
            return CloseButtonClick();
        case SetupButton:
            return SetupButtonClick();
        case SetupFolderButton:
            return SetupFolderButtonClick(context_);
        default:
            // Any click that is not on one of the three buttons goes to the label handler,
            // whatever control it came from.
            return CheckBoxLabelClick(context_, id);
    }
}

void TSetupMainForm::SetupButtonClick() {
    // A new install chain is built on every press, with services that call back into this form
    // through `this`.
    core::SetupButtonClick(
        context_, StandardInstallChain(context_, database_, server_, EnvironmentServices()));
}

deployment::EnvironmentServices TSetupMainForm::EnvironmentServices() {
    deployment::EnvironmentServices services;
    services.ConfigureFirewall = [this] {
        database::ConfigureFirewall(context_, L"", database::FirewallRules::Add);
    };
    services.ConnectAdministrator = [this](const std::wstring& server, const std::wstring& port,
                                           const std::wstring& name) {
        return database::ConnectDatabase(context_, database_, false, true, server, port, name);
    };
    services.AskDatabaseSettings =
        [this](const std::wstring& dbip,
               const std::wstring& dbName) -> std::optional<deployment::DatabaseSettings> {
        // Unattended, nobody could answer the dialog: it counts as closed without settings.
        if (!dialogHost_ || state_.Unattended) return std::nullopt;
        database::TSetupDBConfigForm dialog(context_, credentials_);
        dialog.DBIP = dbip;
        dialog.DBName = dbName;
        dialog.SetupProgram = 3;
        if (!dialog.ShowModal(*dialogHost_)) return std::nullopt;
        // The returned values are the ones edited in the dialog, not the ones passed in.
        return deployment::DatabaseSettings{dialog.DBIP, dialog.DBName};
    };
    services.DatabaseLoginName = credentials_.DatabaseLoginName;
    return services;
}

void TSetupMainForm::FormCreate() {
    // The arguments are read first because both the unattended flag and the log location depend on
    // them.
    args_ = ReadSetupArguments(os_.system.Arguments());
    state_.Unattended = args_.silent;
    // The dialog wrapper is told about unattended mode before anything can show a box.
    dialogs_.SetUnattended(args_.silent);
    const bool logged = StartLog();
    // The version label is set before LogStart, which writes this caption, and before the update
    // check compares against it.
    window_.SetCaption(VersionLabel,
                       toolkit::GetFileVersionString(os_.files, os_.system.ModulePath()));
    // The folders are read before the version query, which looks for kernel32.dll in SystemFolder.
    ReadSystemFolders();
    const WindowsVersionInfo version = GetWindowsVersion();
    // The start is logged before the argument check, so a refused command line still leaves the
    // environment in the log.
    LogStart(version);
    // A log failure becomes the refusal only when no argument error was found earlier. The message
    // ends with the requested path, or nothing when no /LOG was given.
    if (!logged && args_.error.empty()) args_.error = kLogUnwritable + args_.logFile.value_or(L"");
    if (!CheckArguments()) return Terminate(exitcode::BadArguments);
    state_.WindowsMajorVersion = version.major;
    state_.WindowsMinorVersion = version.minor;
    state_.WindowsServer = version.server;
    state_.Windows64bit = version.is64Bit;
    state_.WindowsEmbedded = version.embedded;
    if (!CheckWindowsVersion(version)) return Terminate(exitcode::WindowsNotSupported);
    // Uninstall mode is handled before the language test, so it ends the program whatever the
    // system language is.
    if (RunUninstallMode()) return Terminate();
    if (state_.Windows64bit) ShowInformation(model::Format(k64BitNotice, {model::SetupCaption()}));
    if (os_.system.SystemDefaultLangId() != kLangKorean) {
        ShowError(kKoreanOnly);
        return Terminate(exitcode::WindowsNotKorean);
    }
}

// The log goes where the caller said, or else into the fixed folder; a log the caller asked for
// and cannot have is a refused command line, told in the fixed log.
bool TSetupMainForm::StartLog() {
    // With no /LOG, the fixed log is used and the result is true. A /LOG file that cannot be
    // started still gets the fixed log, but the result is false.
    if (args_.logFile && log_.Start(*args_.logFile)) return true;
    log_.Start();
    return !args_.logFile;
}

void TSetupMainForm::LogStart(const WindowsVersionInfo& v) {
    log_.Write(L"설치 프로그램 " + os_.system.ModulePath() + L" 버전 " +
               window_[VersionLabel].caption);
    std::wstring arguments;
    // Each argument is bracketed so blanks and empty arguments stay visible: "a b" and "" appear
    // as " [a b] []".
    for (const auto& argument : os_.system.Arguments()) arguments += L" [" + argument + L"]";
    log_.Write(std::wstring(L"실행 방식: ") + (args_.silent ? L"무인 설치 (/SILENT)" : L"창") +
               L", 인수:" + (arguments.empty() ? L" 없음" : arguments));
    log_.Write(L"Windows " + std::to_wstring(v.major) + L"." + std::to_wstring(v.minor) +
               L" 서비스 팩 " + std::to_wstring(v.servicePack) + L", 서버: " + YesNo(v.server) +
               L", 64비트: " + YesNo(v.is64Bit) + L", 임베디드: " + YesNo(v.embedded) +
               L", 시스템 언어: " + Hex4(os_.system.SystemDefaultLangId()));
}

// A refused command line changes nothing: it is told, and the program ends.
bool TSetupMainForm::CheckArguments() {
    // An unattended run needs a selection from either /OPTION or a state saved before a restart.
    if (args_.error.empty() && args_.silent && !args_.option && !HasSavedSetupState(context_)) {
        args_.error = kSelectionMissing;
    }
    if (args_.error.empty()) return true;
    log_.Write(L"잘못된 인수: " + args_.error);
    ShowError(args_.error);
    return false;
}

void TSetupMainForm::ReadSystemFolders() {
    // The system hands the folders over in buffers of MAX_PATH characters.
    auto fit = [](std::wstring folder) { return model::IncludeBackslash(folder.substr(0, 259)); };
    state_.WindowsFolder = fit(os_.system.WindowsDirectory());
    state_.SystemFolder = fit(os_.system.SystemDirectory());
    state_.ProgramFilesFolder = fit(os_.system.ProgramFilesDirectory());
}

bool TSetupMainForm::CheckWindowsVersion(const WindowsVersionInfo& v) {
    // 5.0 is refused outright, 5.1 needs service pack 2, and 5.2 or later passes with any service
    // pack; 5.1 with SP1 counts as too old.
    const bool tooOld = v.major < 5 || (v.major == 5 && v.minor == 0) ||
                        (v.major == 5 && v.minor == 1 && v.servicePack < 2);
    if (tooOld) ShowError(kWindowsXpRequired);
    return !tooOld;
}

bool TSetupMainForm::RunUninstallMode() {
    const auto& args = args_.plain;
    if (args.empty() || model::LowerCase(args[0]) != L"/uninstall") return false;
    state_.UninstallMode = true;
    // Without a folder argument, UninstallFolder stays empty.
    state_.UninstallFolder = args.size() > 1 ? args[1] : std::wstring{};
    if (ShowConfirmation(model::Format(kUninstallQuestion, {model::ProductDisplayName}))) {
        Uninstall();
    }
    return true;
}

void TSetupMainForm::Uninstall() {
    deployment::UninstallSteps steps;
    steps.RemoveFirewallRules = [this](const std::wstring& folder) {
        database::ConfigureFirewall(context_, folder, database::FirewallRules::Delete);
    };
    deployment::UninstallProgram(context_, steps);
}

WindowsVersionInfo TSetupMainForm::GetWindowsVersion() {
    WindowsVersionInfo v;
    const auto plain = os_.system.GetVersion();
    // GetVersion's numbers are the result when the extended query fails, reports a non-NT platform
    // or a major version below 5. In those cases servicePack and the flags keep their initial
    // values.
    v.major = static_cast<int>(plain.major);
    v.minor = static_cast<int>(plain.minor);
    const auto record = os_.system.GetVersionEx();
    if (!record || record->platformId != kPlatformNt || record->major < 5) return v;
    v.major = static_cast<int>(record->major);
    v.minor = static_cast<int>(record->minor);
    v.servicePack = record->servicePackMajor;
    // kernel32.dll tells the real version under the Windows XP compatibility layer.
    const std::wstring kernel32 = state_.SystemFolder + L"kernel32.dll";
    if (os_.files.FileExists(kernel32)) {
        const std::wstring text = toolkit::GetFileMajorMinorVersion(os_.files, kernel32);
        const auto dot = text.find(L'.');
        // "65535.65535" means the version could not be read: the query's numbers stay.
        if (!text.empty() && dot != std::wstring::npos && text != L"65535.65535") {
            // A file version of "6.1" replaces a reported 5.1 with 6.1.
            v.major = model::ParseInteger(text.substr(0, dot));
            v.minor = model::ParseInteger(text.substr(dot + 1));
        }
    }
    // From version 6 on, the product type decides; on 5, only 5.2 counts as a server.
    if (v.major >= 6) {
        v.server = record->productType != kWorkstation;
    } else if (v.major == 5) {
        v.server = v.minor == 2;
    }
    const auto architecture = os_.system.NativeProcessorArchitecture();
    // A failed architecture query counts as 32-bit.
    v.is64Bit =
        architecture && (*architecture == kArchitectureAmd64 || *architecture == kArchitectureIa64);
    v.embedded = (record->suiteMask & kSuiteEmbedded) != 0;
    return v;
}

void TSetupMainForm::FormShow() {
    const auto& panel = window_[ProgressPanel];
    // The progress panel is centred vertically and moved 10 down: a client 400 high and a panel
    // 100 high put its top at 160.
    window_.SetTop(ProgressPanel, (window_.Form().clientHeight - panel.height) / 2 + 10);
    FillControls();
    // Passing true also tests the database through the connection check in CheckInstalledVersions.
    CheckInstalledVersions(true);
    state_.SoftXpandFolder = GetSoftXpandFolder(context_);
    // This must come before CheckSetupUpdate, which reads SevenZipSetupFile to tell that the
    // installer came from its package.
    ReadSevenZipSetupFile();
    SetCompatibilityMode(context_);
    FindInstalledFolder(context_);
    CleanTempFolders(context_);
    log_.Write(L"찾은 버전: .NET " + std::to_wstring(state_.DotNetFxVersion) +
               L", Windows Installer " + std::to_wstring(state_.InstallerVersion) +
               L", PowerShell " + std::to_wstring(state_.PowerShellVersion) + L", SQL Server " +
               std::to_wstring(state_.SQLVersion) + L"; 이전 설치 폴더: " +
               state_.ProgramInstalledFolder + L"; 작업 폴더: " + state_.SourceFolder);
    if (Unattended()) return RunUnattended();
    if (CheckSetupUpdate(context_, server_)) return Terminate();
    // A run resumed after a restart goes on by itself, whatever state the button is in.
    if (LoadSetupState(context_)) SetupButtonClick();
}

// The selection of the command line, else the one saved before a restart; then the driver, as if
// the button had been pressed. A newer installer on the server would take over with a window of
// its own, so an unattended run keeps this copy.
void TSetupMainForm::RunUnattended() {
    log_.Write(L"무인 설치: 설치 프로그램 업데이트 확인을 건너뜁니다.");
    // The saved state loads first, so /OPTION and /FOLDER, applied after it, override it.
    LoadSetupState(context_);
    if (args_.option) ApplySetupOption(window_, *args_.option);
    if (args_.folder) window_.SetCaption(SetupFolderEdit, *args_.folder);
    SetupButtonClick();
    Terminate();
}

void TSetupMainForm::CheckInstalledVersions(bool CheckDatabase) {
    // Opening the suite's database on this PC with the installing user's Windows login tells
    // that its files are in place.
    toolkit::CheckInstalledVersions(context_, CheckDatabase, [this] {
        if (!database::ConnectDatabase(context_, database_, false, false, L"", L"", L"")) {
            return false;
        }
        // The connection is closed at once; only whether it opened matters.
        database::DisconnectDatabase(database_);
        return true;
    });
}

void TSetupMainForm::FillControls() {
    window_.SetFormCaption(model::SetupCaption());
    window_.SetCaption(ProgramBackLabel,
                       std::wstring(BackOfficePrograms[0].displayName) + L" 프로그램");
    window_.SetCaption(ProgramPosLabel, std::wstring(PosPrograms[0].displayName) + L" 프로그램");
    window_.SetCaption(VANModuleLabel, L"VAN 모듈");
    window_.SetCaption(SQLEngineLabel, L"DB 엔진");
    window_.SetCaption(SQLDBFileLabel,
                       model::Format(kDatabaseFilesLabel, {model::ProductDisplayName}));
    window_.SetItems(VANModuleComboBox, Names(VANNames));
    window_.SetItems(VANSecurityModuleComboBox, Names(VANSecurityModuleNames));
    // The default rows are the first security-module entry and the third engine row; the VAN list
    // gets no default.
    window_.SetItemIndex(VANSecurityModuleComboBox, 0);
    window_.SetItems(SQLEngineComboBox, Names(SQLEngineNames));
    window_.SetItemIndex(SQLEngineComboBox, 2);
}

void TSetupMainForm::ReadSevenZipSetupFile() {
    const auto& args = args_.plain;
    std::wstring file = args.empty() ? std::wstring{} : args[0];
    // A first plain argument that is not an existing folder is dropped, so only a real folder
    // yields a package path.
    if (!file.empty() && !os_.files.DirectoryExists(file)) file.clear();
    file = model::IncludeBackslash(file);
    // The package file name is formatted from ProductKey and added after the folder.
    if (!file.empty()) file += model::Format(model::SetupPackageFormat, {model::ProductKey});
    state_.SevenZipSetupFile = file;
}

void TSetupMainForm::FormClose() {
    window_.SetTag(model::tag::Closed);
}

int TSetupMainForm::ExitCode() const {
    // A windowed run with acceptable arguments always reports Done, whatever the install did.
    if (!state_.Unattended && args_.error.empty()) return exitcode::Done;
    // Otherwise an explicitly set code wins; without one, the code follows from the log's run
    // record.
    return exitCode_ ? *exitCode_ : ExitCodeFor(log_.Record());
}

void TSetupMainForm::LogResult() {
    const auto& r = log_.Record();
    std::wstring result;
    switch (r.end) {
        case model::RunRecord::End::Completed:
            result = L"설치 완료";
            break;
        case model::RunRecord::End::FolderStopped:
            result = L"설치 폴더 문제로 설치하지 않음";
            break;
        case model::RunRecord::End::StepFailed:
            result = L"단계 실패: " + r.failedStep;
            break;
        case model::RunRecord::End::StepError:
            result = L"단계 오류: " + r.failedStep;
            break;
        case model::RunRecord::End::NotRun:
            result = L"설치를 실행하지 않음";
            break;
    }
    // The restart notes are added after the end text, e.g. "설치 완료, 재시작 필요".
    if (r.restartStarted) result += L", Windows 재시작";
    if (r.restartNeeded) result += L", 재시작 필요";
    log_.Write(L"결과: " + result + L" (종료 코드 " + std::to_wstring(ExitCode()) + L")");
}

void TSetupMainForm::FormDestroy() {
    // The folder is removed before the result is logged, so the result line comes after any lines
    // the deletion writes.
    DeleteWorkingFolder();
    LogResult();
}

void TSetupMainForm::DeleteWorkingFolder() {
    // After a hand-over, TEMP.BAT and the update copy are in SourceFolder and still running, so
    // the folder stays.
    if (window_.Tag() == model::tag::HandedOver || !MayDeleteWorkingFolder(context_)) return;
    // Files the download check holds open would keep their folder from going.
    os_.checkAndHold.ReleaseAllFiles();
    toolkit::DeleteFolder(context_, state_.SourceFolder, toolkit::FolderPart::Whole);
}

void TSetupMainForm::CloseButtonClick() {
    // A click is ignored while the close button is disabled.
    if (window_[CloseButton].enabled) window_.Close();
}

}  // namespace dovani::core
