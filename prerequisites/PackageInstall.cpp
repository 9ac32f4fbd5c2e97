/*
 * Shared helpers of the prerequisite steps: which engine row is chosen, fetching and running a
 * package, and reporting a component that failed.
 */
#include "prerequisites/PackageInstall.h"

#include "model/ComponentBoxes.h"
#include "model/ControlIds.h"
#include "model/Text.h"
#include "toolkit/ExecuteAndWait.h"

namespace dovani::prerequisites {

namespace {

// The trailing CR puts the system's error text, which is appended after it, on the next line.
const wchar_t* const kInstallFailed = L"%s을(를) 설치하지 못했습니다.\r";

}  // namespace

bool EngineToInstall(const model::WindowModel& window, int row) {
    return model::IsSelected(window, model::SQLEngineCheckBox) &&
           window[model::SQLEngineComboBox].itemIndex == row;
}

bool FetchAndRunPackage(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                        const std::wstring& displayName, const std::wstring& fileName,
                        const std::wstring& parameters) {
    // The package runs only when the download succeeded; a failure of either step gives false.
    return toolkit::DownloadSetupFiles(ctx, server, displayName, fileName, toolkit::DateCheck::On,
                                       toolkit::CommonPackageAddress(server)) &&
           toolkit::ExecuteSetupPackage(ctx, ctx.state.SourceFolder + fileName, parameters,
                                        displayName);
}

bool InstallFailed(model::SetupContext& ctx, const std::wstring& displayName) {
    // The code is read before ShowError runs, so the message shows the error as the failing step
    // left it.
    const auto code = ctx.os.system.LastError();
    ctx.messages.ShowError(model::Format(kInstallFailed, {displayName}) +
                           ctx.os.system.SystemMessage(code));
    return false;
}

}  // namespace dovani::prerequisites
