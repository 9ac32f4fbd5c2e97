#pragma once

#include <optional>
#include <string>

#include "core/SetupArguments.h"
#include "database/DatabaseConnection.h"
#include "deployment/EnvironmentRegistration.h"
#include "model/DBConfigWindow.h"
#include "model/LoggedDialogs.h"
#include "model/Messages.h"
#include "model/SetupContext.h"
#include "model/SetupLog.h"
#include "model/SetupState.h"
#include "model/WindowModel.h"
#include "platform/Platform.h"
#include "toolkit/Download.h"

namespace dovani::core {

struct WindowsVersionInfo {
    int major = 0;
    int minor = 0;
    int servicePack = 0;
    bool server = false;
    bool is64Bit = false;
    bool embedded = false;
};

// The installer's one window: the setup state, the window model and every operation of a run.
// The composition root creates it, attaches a view to Window(), and drives it:
//   FormCreate(); if (!Terminated()) { Window().Show(); FormShow(); <message loop> } FormDestroy();
class TSetupMainForm {
  public:
    // `server`: where the packages come from and whose signature they carry; `credentials`: the
    // SQL Server logins.
    explicit TSetupMainForm(platform::Platform& os, toolkit::UpdateServer server = {},
                            database::DatabaseCredentials credentials = {});
    TSetupMainForm(const TSetupMainForm&) = delete;
    TSetupMainForm& operator=(const TSetupMainForm&) = delete;

    model::WindowModel& Window() { return window_; }
    model::SetupState& State() { return state_; }
    model::SetupContext& Context() { return context_; }
    database::DatabaseContext& Database() { return database_; }
    // Where the installer's own dialogs show, modally to this window; without one a dialog counts
    // as cancelled.
    void SetDialogHost(model::ModalDialogHost* host) { dialogHost_ = host; }
    // What the environment step needs of the database side: the firewall, the administrator's
    // connection and the database settings dialog.
    deployment::EnvironmentServices EnvironmentServices();
    model::SetupLog& Log() { return log_; }
    // Started with /SILENT: the window is never shown and the run ends by itself.
    bool Unattended() const { return state_.Unattended; }
    // What the program returns: 0 for an interactive run, the run's code for an unattended one.
    int ExitCode() const;
    // The program is ending: no further start-up step runs and the message loop ends.
    bool Terminated() const { return terminated_; }

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void CloseButtonClick();
    // The installation driver; also called by the start-up when it resumes a saved selection.
    void SetupButtonClick();

    WindowsVersionInfo GetWindowsVersion();
    void CheckInstalledVersions(bool CheckDatabase);

    void ShowInformation(const std::wstring& text) { messages_.ShowInformation(text); }
    void ShowError(const std::wstring& text) { messages_.ShowError(text); }
    bool ShowConfirmation(const std::wstring& text) { return messages_.ShowConfirmation(text); }
    void ShowProgress(const std::wstring& text) { messages_.ShowProgress(text); }

  private:
    void Terminate() { terminated_ = true; }
    void Terminate(int exitCode) {
        exitCode_ = exitCode;
        terminated_ = true;
    }
    bool StartLog();
    void LogStart(const WindowsVersionInfo& version);
    bool CheckArguments();
    void RunUnattended();
    void LogResult();
    void DeleteWorkingFolder();
    void ReadSystemFolders();
    bool CheckWindowsVersion(const WindowsVersionInfo& version);
    bool RunUninstallMode();
    void Uninstall();
    void FillControls();
    void ReadSevenZipSetupFile();
    void OnClick(model::ControlId id);

    // Every box of the run passes through the log, whoever shows it.
    model::SetupLog log_;
    model::LoggedDialogs dialogs_;
    platform::Platform os_;
    SetupArguments args_;
    toolkit::UpdateServer server_;
    model::SetupState state_;
    model::WindowModel window_;
    model::Messages messages_;
    model::SetupContext context_;
    database::DatabaseCredentials credentials_;
    database::SqlConnection DBConnection_;
    database::DatabaseContext database_{DBConnection_, credentials_};
    model::ModalDialogHost* dialogHost_ = nullptr;
    bool terminated_ = false;
    // Set when the start-up ends the program; otherwise the run's record decides.
    std::optional<int> exitCode_;
};

}  // namespace dovani::core
