/*
 * Finishes an installation. SetupEnvironment always runs the firewall service first; only when a
 * program box is ticked does Register copy the running installer into the Windows folder and work
 * through its steps in a fixed order. The Installation built there carries the folder and that
 * copy to each step. Registry writes go through the toolkit helpers and Config.ini writes go
 * through ConfigFile, whose refused writes throw PlatformError and end the whole step with false.
 * Most configuration keys are only added when absent; the exception is the database keys the user
 * confirms in the dialog.
 */
#include "deployment/EnvironmentRegistration.h"

#include "deployment/Shortcuts.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "platform/PlatformError.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/FilePlacement.h"
#include "toolkit/FileVersion.h"
#include "toolkit/RegistryWrites.h"

namespace dovani::deployment {

using enum model::ControlId;
using platform::RootKey;

namespace {

const wchar_t* const kProgress = L"환경 설정 중...";
const wchar_t* const kShortcutsFailed = L"바로가기를 만들지 못했습니다.";
const wchar_t* const kPublisher = L"도바니포스";
const wchar_t* const kProgramGroup = L"도바니포스\\도바니 전문점";
const wchar_t* const kUninstallName = L"도바니 전문점 제거";

const wchar_t* const kConfigFile = L"Config.ini";
const wchar_t* const kCommon = L"공통";
const wchar_t* const kDefaultServer = L"127.0.0.1";
const wchar_t* const kDefaultPort = L"4171";

// The installation as this run leaves it: where it went and the copy of the installer that
// removes it again.
struct Installation {
    std::wstring folder;
    std::wstring setupCopy;
};

// Config.ini through the profile-file port, each write in the log. A write that the system
// refuses ends the step.
class ConfigFile {
  public:
    // Holds the context and its profile-file port by reference, so the object must not outlive
    // ctx; the path is the full Config.ini path built by Register.
    ConfigFile(model::SetupContext& ctx, std::wstring path)
        : ctx_(ctx), profiles_(ctx.os.profiles), path_(std::move(path)) {}

    std::wstring Read(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
        return profiles_.ReadString(path_, section, key, fallback);
    }
    // A key that stands with an empty value counts as present.
    bool Has(const wchar_t* section, const wchar_t* key) {
        // Key names compare without letter case, so a file that already holds "db_ip=" counts as
        // having DB_IP, and WriteMissing leaves it empty.
        for (const auto& name : profiles_.ReadKeyNames(path_, section)) {
            if (model::EqualsNoCase(name, key)) return true;
        }
        return false;
    }
    void Write(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
        // The line is logged before the write, so a refused write still shows in the log with the
        // value it tried.
        ctx_.Log(L"설정 파일 쓰기: " + path_ + L" [" + section + L"] " + key + L" = " + value);
        if (!profiles_.WriteString(path_, section, key, value)) {
            // Nothing in this file catches this before SetupEnvironment, which returns false; keys
            // written before it stay in the file.
            throw platform::PlatformError(L"Config.ini: " + path_);
        }
    }
    void WriteMissing(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
        if (!Has(section, key)) Write(section, key, value);
    }

  private:
    model::SetupContext& ctx_;
    platform::ProfileFiles& profiles_;
    std::wstring path_;
};

bool ProgramTicked(const model::WindowModel& w) {
    return w[ProgramBackCheckBox].checked || w[ProgramPosCheckBox].checked;
}

void WriteUninstallEntry(model::SetupContext& ctx, const Installation& installed) {
    // When the key cannot be created, the whole entry is skipped silently and the step goes on.
    if (!toolkit::CreateRegistryKey(ctx, RootKey::LocalMachine, model::UninstallRegistryKey))
        return;
    auto text = [&](const wchar_t* name, const std::wstring& value) {
        toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, model::UninstallRegistryKey, name,
                                     value);
    };
    text(L"DisplayName", model::ProductDisplayName);
    // For a copy X and a folder F this reads: X /uninstall "F", then a space and the product key.
    text(L"UninstallString",
         installed.setupCopy + L" /uninstall \"" + installed.folder + L"\" " + model::ProductKey);
    text(L"DisplayIcon", installed.setupCopy);
    // The version is read from the copy Register placed, so the copy must be made before this
    // entry is written.
    text(L"DisplayVersion", toolkit::GetFileMajorMinorVersion(ctx.os.files, installed.setupCopy));
    text(L"Publisher", kPublisher);
    toolkit::WriteRegistryDword(ctx, RootKey::LocalMachine, model::UninstallRegistryKey,
                                L"NoModify", 1);
    toolkit::WriteRegistryDword(ctx, RootKey::LocalMachine, model::UninstallRegistryKey,
                                L"NoRepair", 1);
}

void WriteProductKey(model::SetupContext& ctx, const Installation& installed) {
    auto& registry = ctx.os.registry;  // reads only
    const wchar_t* const key = model::ProductRegistryKey;
    // Without the key, neither value is written.
    if (!toolkit::CreateRegistryKey(ctx, RootKey::LocalMachine, key)) return;
    // path is overwritten on every run.
    toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, key, L"path", installed.folder);
    // guest is written only when absent, so a value set by an earlier installation survives a
    // reinstall.
    if (!registry.ValueExists(RootKey::LocalMachine, key, L"guest")) {
        toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, key, L"guest", L"Demo");
    }
}

// Fills only absent keys, so values from an earlier installation or from the user are kept; used
// whenever no new settings were confirmed.
void WriteMissingDatabaseKeys(ConfigFile& config) {
    config.WriteMissing(kCommon, L"DB_IP", kDefaultServer);
    config.WriteMissing(kCommon, L"DB_PORT", kDefaultPort);
    config.WriteMissing(kCommon, L"DB_NAME", model::DatabaseName);
}

// A database reachable where Config.ini points needs no questions; otherwise the user names one.
void WriteDatabaseKeys(const model::WindowModel& w, const EnvironmentServices& services,
                       ConfigFile& config) {
    // The first attempt uses what Config.ini already holds, with the defaults standing in for
    // absent keys.
    if (w[SQLEngineCheckBox].checked) {
        const std::wstring server = config.Read(kCommon, L"DB_IP", kDefaultServer);
        const std::wstring port = config.Read(kCommon, L"DB_PORT", kDefaultPort);
        const std::wstring name = config.Read(kCommon, L"DB_NAME", model::DatabaseName);
        // A working connection shows no dialog and changes nothing beyond adding absent keys.
        if (services.ConnectAdministrator(server, port, name))
            return WriteMissingDatabaseKeys(config);
    }
    // Reached when the engine box is clear or the connection failed; the dialog starts from the
    // file's current values.
    const auto chosen =
        services.AskDatabaseSettings(config.Read(kCommon, L"DB_IP", kDefaultServer),
                                     config.Read(kCommon, L"DB_NAME", model::DatabaseName));
    // Cancelling the dialog is not an error: absent keys get the defaults and the step goes on.
    if (!chosen) return WriteMissingDatabaseKeys(config);
    config.Write(kCommon, L"DB_IP", chosen->DBIP);
    // The dialog returns no port, so confirmed settings always reset DB_PORT to the default, even
    // when the file held another port.
    config.Write(kCommon, L"DB_PORT", kDefaultPort);
    config.Write(kCommon, L"DB_NAME", chosen->DBName);
}

void WriteOtherKeys(const EnvironmentServices& services, ConfigFile& config) {
    // Every key here is only added when absent, so a rerun keeps the store code and the other
    // values already set.
    config.WriteMissing(kCommon, L"DB_USER", services.DatabaseLoginName);
    config.WriteMissing(kCommon, L"매장코드", L"0001");
    config.WriteMissing(L"POS", L"POS_IP", kDefaultServer);
    config.WriteMissing(L"MAIN", L"OKCASHBAG", L"0");
    config.WriteMissing(L"FTP", L"UPDATE", L"1");
}

// The updater starts hidden and the step goes on at once; a missing program is not started.
void StartPostInstallRuns(model::SetupContext& ctx, const Installation& installed) {
    const auto& w = ctx.window;
    // Flag i decides entry i of model::PostInstallRuns. The first is set when either program box
    // is ticked, then come back office, POS and the database engine.
    const bool wanted[] = {ProgramTicked(w), w[ProgramBackCheckBox].checked,
                           w[ProgramPosCheckBox].checked, w[SQLEngineCheckBox].checked};
    for (std::size_t group = 0; group < model::PostInstallRuns.size(); ++group) {
        const auto& run = model::PostInstallRuns[group];
        // An entry with an empty program name is skipped.
        if (!wanted[group] || std::wstring(run.program).empty()) continue;
        // WaitFor::Nothing returns without waiting, and the result is not checked, so a program
        // that fails to start does not stop the step.
        toolkit::ExecuteAndWait(ctx, installed.folder + run.program, run.parameters, L"",
                                toolkit::ProgramWindow::Hidden, toolkit::WaitFor::Nothing);
    }
}

bool CreateShortcuts(model::SetupContext& ctx, const Installation& installed) {
    auto link = [&](const std::wstring& target, const std::wstring& arguments,
                    const std::wstring& name, OnDesktop desktop) {
        // CreateShortcut returns true without making a link when the target file is missing, so a
        // program that was not installed does not count as a failure.
        return CreateShortcut(ctx, target, arguments, name, kProgramGroup, desktop,
                              InProgramMenu::Yes);
    };
    // Only the first entry of each program list gets a shortcut.
    const auto& backOffice = model::BackOfficePrograms[0];
    const auto& pos = model::PosPrograms[0];
    // The && chain stops at the first failed link, so a failed back-office link also leaves the
    // POS and uninstall links uncreated.
    return link(installed.folder + backOffice.fileName, L"", backOffice.displayName,
                OnDesktop::Yes) &&
           link(installed.folder + pos.fileName, L"", pos.displayName, OnDesktop::Yes) &&
           link(installed.setupCopy, L"/uninstall \"" + installed.folder + L"\"", kUninstallName,
                OnDesktop::No);
}

void Register(model::SetupContext& ctx, const EnvironmentServices& services) {
    ctx.messages.ShowProgress(kProgress);
    const std::wstring self = ctx.os.system.ModulePath();
    // The folder is taken from the window's caption as it stands; setupCopy is the Windows folder
    // joined to the running module's file name.
    const Installation installed{ctx.window[SetupFolderEdit].caption,
                                 ctx.state.WindowsFolder + model::ExtractFileName(self)};
    // The copy's result is not checked; the uninstall entry and the shortcut point at the copy's
    // path either way.
    toolkit::CopySetupFile(ctx, self, installed.setupCopy);
    WriteUninstallEntry(ctx, installed);
    WriteProductKey(ctx, installed);
    // The caption is joined directly to Config.ini with no separator added.
    ConfigFile config(ctx, installed.folder + kConfigFile);
    WriteDatabaseKeys(ctx.window, services, config);
    WriteOtherKeys(services, config);
    StartPostInstallRuns(ctx, installed);
    // A shortcut failure is reported but still leaves the step successful.
    if (!CreateShortcuts(ctx, installed)) ctx.messages.ShowError(kShortcutsFailed);
}

}  // namespace

bool SetupEnvironment(model::SetupContext& ctx, const EnvironmentServices& services) {
    // Runs before the ProgramTicked check, so it happens even when no program was installed.
    services.ConfigureFirewall();
    if (!ProgramTicked(ctx.window)) return true;
    try {
        Register(ctx, services);
        return true;
    } catch (const platform::PlatformError&) {
        return false;
    }
}

}  // namespace dovani::deployment
