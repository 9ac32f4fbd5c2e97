#include "core/SetupMain.h"

#include <vector>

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

constexpr std::uint16_t kLangKorean = 0x0412;
constexpr std::uint32_t kPlatformNt = 2;
constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint16_t kSuiteEmbedded = 0x40;
constexpr std::uint16_t kArchitectureAmd64 = 9;
constexpr std::uint16_t kArchitectureIa64 = 6;

template <typename Table>
std::vector<std::wstring> Names(const Table& table) {
    return {table.begin(), table.end()};
}

}  // namespace

TSetupMainForm::TSetupMainForm(platform::Platform& os, toolkit::UpdateServer server,
                               database::DatabaseCredentials credentials)
    : os_(os),
      server_(std::move(server)),
      messages_(os.dialogs, window_),
      context_{os_, state_, window_, messages_},
      credentials_(std::move(credentials)),
      DBConnection_(os.sql) {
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
            return CheckBoxLabelClick(context_, id);
    }
}

void TSetupMainForm::SetupButtonClick() {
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
        if (!dialogHost_) return std::nullopt;
        database::TSetupDBConfigForm dialog(context_, credentials_);
        dialog.DBIP = dbip;
        dialog.DBName = dbName;
        dialog.SetupProgram = 3;
        if (!dialog.ShowModal(*dialogHost_)) return std::nullopt;
        return deployment::DatabaseSettings{dialog.DBIP, dialog.DBName};
    };
    services.DatabaseLoginName = credentials_.DatabaseLoginName;
    return services;
}

void TSetupMainForm::FormCreate() {
    window_.SetCaption(VersionLabel,
                       toolkit::GetFileVersionString(os_.files, os_.system.ModulePath()));
    ReadSystemFolders();
    const WindowsVersionInfo version = GetWindowsVersion();
    state_.WindowsMajorVersion = version.major;
    state_.WindowsMinorVersion = version.minor;
    state_.WindowsServer = version.server;
    state_.Windows64bit = version.is64Bit;
    state_.WindowsEmbedded = version.embedded;
    if (!CheckWindowsVersion(version)) return Terminate();
    if (RunUninstallMode()) return Terminate();
    if (state_.Windows64bit) ShowInformation(model::Format(k64BitNotice, {model::SetupCaption()}));
    if (os_.system.SystemDefaultLangId() != kLangKorean) {
        ShowError(kKoreanOnly);
        return Terminate();
    }
}

void TSetupMainForm::ReadSystemFolders() {
    // The system hands the folders over in buffers of MAX_PATH characters.
    auto fit = [](std::wstring folder) { return model::IncludeBackslash(folder.substr(0, 259)); };
    state_.WindowsFolder = fit(os_.system.WindowsDirectory());
    state_.SystemFolder = fit(os_.system.SystemDirectory());
    state_.ProgramFilesFolder = fit(os_.system.ProgramFilesDirectory());
}

bool TSetupMainForm::CheckWindowsVersion(const WindowsVersionInfo& v) {
    const bool tooOld = v.major < 5 || (v.major == 5 && v.minor == 0) ||
                        (v.major == 5 && v.minor == 1 && v.servicePack < 2);
    if (tooOld) ShowError(kWindowsXpRequired);
    return !tooOld;
}

bool TSetupMainForm::RunUninstallMode() {
    const auto args = os_.system.Arguments();
    if (args.empty() || model::LowerCase(args[0]) != L"/uninstall") return false;
    state_.UninstallMode = true;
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
            v.major = model::ParseInteger(text.substr(0, dot));
            v.minor = model::ParseInteger(text.substr(dot + 1));
        }
    }
    if (v.major >= 6) {
        v.server = record->productType != kWorkstation;
    } else if (v.major == 5) {
        v.server = v.minor == 2;
    }
    const auto architecture = os_.system.NativeProcessorArchitecture();
    v.is64Bit =
        architecture && (*architecture == kArchitectureAmd64 || *architecture == kArchitectureIa64);
    v.embedded = (record->suiteMask & kSuiteEmbedded) != 0;
    return v;
}

void TSetupMainForm::FormShow() {
    const auto& panel = window_[ProgressPanel];
    window_.SetTop(ProgressPanel, (window_.Form().clientHeight - panel.height) / 2 + 10);
    FillControls();
    CheckInstalledVersions(true);
    state_.SoftXpandFolder = GetSoftXpandFolder(context_);
    ReadSevenZipSetupFile();
    SetCompatibilityMode(context_);
    FindInstalledFolder(context_);
    CleanTempFolders(context_);
    if (CheckSetupUpdate(context_, server_)) return Terminate();
    // A run resumed after a restart goes on by itself, whatever state the button is in.
    if (LoadSetupState(context_)) SetupButtonClick();
}

void TSetupMainForm::CheckInstalledVersions(bool CheckDatabase) {
    // Opening the suite's database on this PC with the installing user's Windows login tells
    // that its files are in place.
    toolkit::CheckInstalledVersions(context_, CheckDatabase, [this] {
        if (!database::ConnectDatabase(context_, database_, false, false, L"", L"", L"")) {
            return false;
        }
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
    window_.SetItemIndex(VANSecurityModuleComboBox, 0);
    window_.SetItems(SQLEngineComboBox, Names(SQLEngineNames));
    window_.SetItemIndex(SQLEngineComboBox, 2);
}

void TSetupMainForm::ReadSevenZipSetupFile() {
    const auto args = os_.system.Arguments();
    std::wstring file = args.empty() ? std::wstring{} : args[0];
    if (!file.empty() && !os_.files.DirectoryExists(file)) file.clear();
    file = model::IncludeBackslash(file);
    if (!file.empty()) file += model::Format(model::SetupPackageFormat, {model::ProductKey});
    state_.SevenZipSetupFile = file;
}

void TSetupMainForm::FormClose() {
    window_.SetTag(model::tag::Closed);
}

void TSetupMainForm::FormDestroy() {
    if (window_.Tag() == model::tag::HandedOver || !MayDeleteWorkingFolder(context_)) return;
    // Files the download check holds open would keep their folder from going.
    os_.checkAndHold.ReleaseAllFiles();
    toolkit::DeleteFolder(context_, state_.SourceFolder, toolkit::FolderPart::Whole);
}

void TSetupMainForm::CloseButtonClick() {
    if (window_[CloseButton].enabled) window_.Close();
}

}  // namespace dovani::core
