/*
 * Runs the installation from the install button. The selection is tidied, the folder is checked
 * and created, the window is locked, and then the fixed chain of steps runs in order. Each step's
 * start and outcome go into the support log and into the run record that ExitCodeFor reads.
 * RunInstallChain stops at the first false. It records and rethrows a PlatformError, which
 * SetupButtonClick catches and shows once the lock has given the window back.
 */
#include "core/InstallDriver.h"

#include "core/RestartResume.h"
#include "database/DatabaseFiles.h"
#include "database/SqlEngine.h"
#include "deployment/ExtraComponents.h"
#include "deployment/ProgramFiles.h"
#include "deployment/Shortcuts.h"
#include "deployment/VanModule.h"
#include "model/ComponentBoxes.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "platform/PlatformError.h"
#include "prerequisites/DotNetFramework.h"
#include "prerequisites/Fonts.h"
#include "prerequisites/PowerShell.h"
#include "prerequisites/WindowsInstaller.h"
#include "toolkit/FilePlacement.h"

namespace dovani::core {

using model::ControlId;
using enum model::ControlId;
using model::IsSelected;

namespace {

const wchar_t* const kFolderMissing = L"%s를 지정하십시오.";
const wchar_t* const kChangeEarlierFolder =
    L"%s 프로그램이 다음 폴더에 설치되어 있었습니다.\r(%s)\r\r%s를 변경하시겠습니까?";
const wchar_t* const kRestartNotice =
    L"'%s' 설치에 필요한\r'Microsoft Windows PowerShell'을 설치하는 도중 시스템이 재부팅됩니다."
    L"\r재부팅 후 설치 프로그램이 자동으로 실행되지 않으면 다시 실행하십시오.";
const wchar_t* const kCompleted = L"%s 설치가 완료 되었습니다.";

// Every tick changed here runs the selection rules again through the window model.
void NormaliseSelection(model::WindowModel& w) {
    // A ticked VAN box with no network row is cleared and the security module reset to row 0, so
    // the chain never sees a VAN choice without a network.
    if (IsSelected(w, VANModuleCheckBox) && w[VANModuleComboBox].itemIndex < 0) {
        w.SetChecked(VANModuleCheckBox, false);
        w.SetItemIndex(VANSecurityModuleComboBox, 0);
    }
    if (IsSelected(w, SQLEngineCheckBox) && w[SQLEngineComboBox].itemIndex < 0) {
        w.SetChecked(SQLEngineCheckBox, false);
    }
    // Database files need an engine, selected or present; a new engine always gets them.
    if (!w[SQLEngineCheckBox].checked && IsSelected(w, SQLDBFileCheckBox)) {
        w.SetChecked(SQLDBFileCheckBox, false);
    }
    if (IsSelected(w, SQLEngineCheckBox) && !w[SQLDBFileCheckBox].checked) {
        w.SetChecked(SQLDBFileCheckBox, true);
    }
}

bool CheckFolder(model::SetupContext& ctx) {
    auto& w = ctx.window;
    // The label's caption names the field in both messages.
    const std::wstring folderName = w[SetupFolderLabel].caption;
    if (w[SetupFolderEdit].caption.empty()) {
        ctx.messages.ShowError(model::Format(kFolderMissing, {folderName}));
        return false;
    }
    // The trailing backslash is added before the comparison, so a folder typed without one still
    // matches an earlier folder stored with one.
    w.SetCaption(SetupFolderEdit, model::IncludeBackslash(w[SetupFolderEdit].caption));
    const std::wstring& earlier = ctx.state.ProgramInstalledFolder;
    // An empty earlier folder means no earlier installation is known, and any folder passes.
    if (!earlier.empty() && earlier != w[SetupFolderEdit].caption) {
        const auto question =
            model::Format(kChangeEarlierFolder, {model::ProductDisplayName, earlier, folderName});
        if (!ctx.messages.ShowConfirmation(question)) {
            // On refusal the field goes back to the earlier folder and the install stops, so
            // pressing the button again installs there.
            w.SetCaption(SetupFolderEdit, earlier);
            return false;
        }
    }
    // A false here stops the install; the caller records it as FolderStopped.
    return toolkit::CreateFolder(ctx, w[SetupFolderEdit].caption, w[SetupButton].caption);
}

// SQL Server 2008 R2 needs PowerShell, whose installation restarts Windows.
void AnnounceRestart(model::SetupContext& ctx) {
    const auto& w = ctx.window;
    // Only when PowerShell is absent (version 0) and engine row 0 is selected; any other row or an
    // installed PowerShell shows nothing.
    if (ctx.state.PowerShellVersion != 0 || !IsSelected(w, SQLEngineCheckBox)) return;
    if (w[SQLEngineComboBox].itemIndex != 0) return;
    ctx.messages.ShowInformation(
        model::Format(kRestartNotice, {model::SelectedText(w, SQLEngineComboBox)}));
}

// Disables the panel and both buttons and hides the system menu, so no second run or close can
// start while the chain works.
void LockWindow(model::WindowModel& w) {
    w.SetCursor(model::Cursor::HourGlass);
    w.SetSystemMenu(false);
    w.SetEnabled(MainPanel, false);
    w.SetEnabled(SetupButton, false);
    w.SetEnabled(CloseButton, false);
    w.SetVisible(ProgressPanel, true);
}

// The folder field and the install button wait for the next change of the selection.
void UnlockWindow(model::WindowModel& w) {
    w.SetEnabled(MainPanel, true);
    w.SetEnabled(SetupFolderEdit, false);
    w.SetEnabled(SetupButton, false);
    w.SetEnabled(CloseButton, true);
    w.SetSystemMenu(true);
    w.SetCursor(model::Cursor::Default);
    w.SetVisible(ProgressPanel, false);
}

// Gives the window back however the chain ends, also when an error passes through.
class WindowLock {
  public:
    explicit WindowLock(model::WindowModel& w) : w_(w) { LockWindow(w_); }
    // Copies are refused so the unlock runs exactly once, from the one lock object.
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;
    ~WindowLock() { UnlockWindow(w_); }

  private:
    model::WindowModel& w_;
};

void RunLocked(model::SetupContext& ctx, const InstallChain& chain) {
    WindowLock lock(ctx.window);
    // A failed step has already written its own end and step name into the record, so only success
    // is written here.
    if (!RunInstallChain(chain, &ctx)) return;
    if (ctx.log != nullptr) ctx.log->Record().end = model::RunRecord::End::Completed;
    ctx.Log(L"설치가 끝났습니다: 모든 단계가 성공했습니다.");
    ctx.messages.ShowInformation(model::Format(kCompleted, {model::ProductDisplayName}));
    // The window closes only on success; after a failure it stays open for another try.
    ctx.window.Close();
}

// What the application shows for an error that no step caught.
void ShowDefaultErrorBox(model::SetupContext& ctx, const std::wstring& text) {
    ctx.os.dialogs.MessageBox(text, model::ApplicationTitle,
                              platform::mb::Ok | platform::mb::IconError);
}

}  // namespace

InstallChain StandardInstallChain(model::SetupContext& ctx, database::DatabaseContext& db,
                                  const toolkit::UpdateServer& server,
                                  const deployment::EnvironmentServices& environment) {
    // Each step takes its place here, in this order:
    // InstallDotNetFramework, InstallWindowsInstaller, InstallPowerShell, InstallSQLEngine,
    // InstallSQLDBFile, InstallProgramFiles, InstallVANModule, InstallFonts,
    // InstallExtraComponents, SetupEnvironment.
    const prerequisites::RestartForResume restart{[&ctx] { SaveSetupState(ctx, true); },
                                                  [&ctx] { RestartWindows(ctx); }};
    // Shortcuts made by the engine step take no arguments and go in the program menu only, never
    // on the desktop.
    auto shortcut = [&ctx](const std::wstring& target, const std::wstring& name,
                           const std::wstring& group) {
        deployment::CreateShortcut(ctx, target, L"", name, group, deployment::OnDesktop::No,
                                   deployment::InProgramMenu::Yes);
    };
    // The names must match kChainOrder in ExitCodes.cpp, which turns a failed step's position into
    // its exit code. The lambdas hold ctx, db and server by reference, so these must outlive the
    // returned chain.
    return {
        {L"InstallDotNetFramework",
         [&ctx, &server] { return prerequisites::InstallDotNetFramework(ctx, server); }},
        {L"InstallWindowsInstaller",
         [&ctx, &server] { return prerequisites::InstallWindowsInstaller(ctx, server); }},
        {L"InstallPowerShell",
         [&ctx, &server, restart] {
             // Receives the restart pair by copy: first SaveSetupState with record true, then
             // RestartWindows, both bound to ctx by reference.
             return prerequisites::InstallPowerShell(ctx, server, restart);
         }},
        {L"InstallSQLEngine",
         [&ctx, &db, &server, shortcut] {
             return database::InstallSQLEngine(ctx, server, db.credentials, shortcut);
         }},
        {L"InstallSQLDBFile",
         [&ctx, &db, &server] { return database::InstallSQLDBFile(ctx, db, server); }},
        {L"InstallProgramFiles",
         [&ctx, &server] { return deployment::InstallProgramFiles(ctx, server); }},
        {L"InstallVANModule",
         [&ctx, &server] { return deployment::InstallVANModule(ctx, server); }},
        {L"InstallFonts", [&ctx, &server] { return prerequisites::InstallFonts(ctx, server); }},
        {L"InstallExtraComponents",
         [&ctx, &server] { return deployment::InstallExtraComponents(ctx, server); }},
        {L"SetupEnvironment",
         [&ctx, environment] { return deployment::SetupEnvironment(ctx, environment); }},
    };
}

void SetupButtonClick(model::SetupContext& ctx, const InstallChain& chain) {
    // Tidying comes first, so the folder decision and the logged option text both see the
    // corrected selection.
    NormaliseSelection(ctx.window);
    if (model::NeedsFolder(ctx.window) && !CheckFolder(ctx)) {
        // The support log may be absent, so the record is written only when it exists.
        if (ctx.log != nullptr) ctx.log->Record().end = model::RunRecord::End::FolderStopped;
        ctx.Log(L"설치하지 않았습니다: 설치 폴더를 정하지 못했습니다.");
        return;
    }
    ctx.Log(L"설치 시작: 선택 \"" + SetupOptionText(ctx.window) + L"\", 설치 폴더 " +
            ctx.window[SetupFolderEdit].caption);
    // The notice is shown before the window locks and the chain starts.
    AnnounceRestart(ctx);
    try {
        RunLocked(ctx, chain);
    } catch (const platform::PlatformError& error) {
        // RunInstallChain has already recorded StepError and logged the step. The WindowLock was
        // destroyed while the exception unwound, so the box appears over an unlocked window.
        ShowDefaultErrorBox(ctx, error.Text());
    }
}

// ctx may be null, as the header's default allows; then nothing is logged or recorded, and the
// steps still run.
bool RunInstallChain(const InstallChain& chain, model::SetupContext* ctx) {
    auto log = [ctx](const std::wstring& line) {
        if (ctx != nullptr) ctx->Log(line);
    };
    auto record = [ctx](model::RunRecord::End end, const wchar_t* step) {
        if (ctx == nullptr || ctx->log == nullptr) return;
        ctx->log->Record().end = end;
        ctx->log->Record().failedStep = step;
    };
    for (const auto& step : chain) {
        log(std::wstring(L"단계 시작: ") + step.name);
        bool passed = false;
        try {
            passed = step.run();
        } catch (const platform::PlatformError& error) {
            record(model::RunRecord::End::StepError, step.name);
            log(std::wstring(L"단계 오류: ") + step.name + L": " + error.Text());
            // Rethrown after recording, so later steps are skipped and the caller decides how to
            // show the error.
            throw;
        }
        if (!passed) {
            record(model::RunRecord::End::StepFailed, step.name);
            log(std::wstring(L"단계 실패: ") + step.name);
            // A step reports its own failure, so only its name and the StepFailed end are added
            // here.
            return false;
        }
        log(std::wstring(L"단계 완료: ") + step.name);
    }
    return true;
}

}  // namespace dovani::core
