#include "deployment/ExtraComponents.h"

#include <vector>

#include "model/ControlIds.h"
#include "model/Text.h"
#include "toolkit/ArchiveUnpack.h"
#include "toolkit/ComRegistration.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/FilePlacement.h"

namespace dovani::deployment {

namespace {

using toolkit::ProgramWindow;
using toolkit::WaitFor;

const wchar_t* const kCopying = L"%s 복사 중...";
const wchar_t* const kInstalling = L"%s 설치 중...";

const wchar_t* const kThemesCaption = L"Windows Themes";
const wchar_t* const kThemesArchive = L"Themes.7z";
const wchar_t* const kThemesFolder = L"Resources\\Themes";

const wchar_t* const kRemoteSupportCaption = L"원격 지원 프로그램";
const wchar_t* const kRemoteSupportControl = L"ezHelpClientCotrol.ocx";
const wchar_t* const kRemoteSupportInf = L"ezHelpClient.inf";
const wchar_t* const kControlsFolder = L"Downloaded Program Files\\";

const wchar_t* const kFlashCaption = L"Adobe Flash";
const wchar_t* const kFlashActiveX = L"install_flash_player_ax.exe";
const wchar_t* const kFlashPlugin = L"install_flash_player.exe";
const wchar_t* const kFlashParameters = L"-install";

const wchar_t* const kRuntimeCaption = L"필수 DLL";
const wchar_t* const kRuntimeCpp = L"MSVCP71.dll";
const wchar_t* const kRuntimeC = L"MSVCR71.dll";

const wchar_t* const kRegistryFiles = L"*.reg";
const wchar_t* const kRegistryEditor = L"regedit.exe";
const wchar_t* const kImportParameters = L"/s \"%s\"";

bool ProgramTicked(const model::WindowModel& w) {
    return w[model::ProgramBackCheckBox].checked || w[model::ProgramPosCheckBox].checked;
}

// An extra counts only when both of its files arrived.
bool FetchPair(model::SetupContext& ctx, const toolkit::UpdateServer& server,
               const std::wstring& caption, const std::wstring& first, const std::wstring& second) {
    const auto results =
        toolkit::DownloadFiles(ctx, server, caption, {first, second}, toolkit::DateCheck::On,
                               toolkit::CommonPackageAddress(server));
    return results.size() == 2 && results[0] && results[1];
}

bool Run(model::SetupContext& ctx, const std::wstring& file, const std::wstring& parameters) {
    return toolkit::ExecuteAndWait(ctx, file, parameters, L"", ProgramWindow::Hidden, WaitFor::End);
}

void InstallThemes(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    if (!FetchPair(ctx, server, kThemesCaption, toolkit::SevenZipProgram, kThemesArchive)) return;
    const std::wstring& source = ctx.state.SourceFolder;
    const std::wstring folder = ctx.state.WindowsFolder + kThemesFolder;
    if (!toolkit::CreateFolder(ctx, folder, L"")) return;
    ctx.messages.ShowProgress(model::Format(kCopying, {kThemesCaption}));
    toolkit::UnpackArchive(ctx, folder, source + kThemesArchive);
}

// The control is registered only once both of its files are in place.
void InstallRemoteSupport(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    if (!FetchPair(ctx, server, kRemoteSupportCaption, kRemoteSupportControl, kRemoteSupportInf)) {
        return;
    }
    const std::wstring& source = ctx.state.SourceFolder;
    const std::wstring folder = ctx.state.WindowsFolder + kControlsFolder;
    if (!toolkit::CreateFolder(ctx, folder, L"")) return;
    ctx.messages.ShowProgress(model::Format(kInstalling, {kRemoteSupportCaption}));
    if (!toolkit::CopySetupFile(ctx, source + kRemoteSupportControl,
                                folder + kRemoteSupportControl) ||
        !toolkit::CopySetupFile(ctx, source + kRemoteSupportInf, folder + kRemoteSupportInf)) {
        return;
    }
    toolkit::RegisterComLibrary(ctx, folder + kRemoteSupportControl);
}

void InstallFlash(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    if (!FetchPair(ctx, server, kFlashCaption, kFlashActiveX, kFlashPlugin)) return;
    ctx.messages.ShowProgress(model::Format(kInstalling, {kFlashCaption}));
    Run(ctx, ctx.state.SourceFolder + kFlashActiveX, kFlashParameters);
    Run(ctx, ctx.state.SourceFolder + kFlashPlugin, kFlashParameters);
}

// The run-time libraries go into the Windows folder on 6.1 and after 6.x, into the system folder
// everywhere else.
std::wstring RuntimeLibraryFolder(const model::SetupState& state) {
    const int major = state.WindowsMajorVersion;
    const bool windowsFolder = major > 6 || (major == 6 && state.WindowsMinorVersion == 1);
    return windowsFolder ? state.WindowsFolder : state.SystemFolder;
}

// A library already there may be in use by other programs: it is never replaced.
void InstallRuntimeLibraries(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    if (!FetchPair(ctx, server, kRuntimeCaption, kRuntimeCpp, kRuntimeC)) return;
    const std::wstring folder = RuntimeLibraryFolder(ctx.state);
    ctx.messages.ShowProgress(model::Format(kInstalling, {kRuntimeCaption}));
    for (const auto* library : {kRuntimeCpp, kRuntimeC}) {
        if (ctx.os.files.FileExists(folder + library)) continue;
        toolkit::CopySetupFile(ctx, ctx.state.SourceFolder + library, folder + library);
    }
}

// The copy of a registry file that this run fetched and checked, when the installation folder's
// file is that very file; empty otherwise. Anyone who may write the installation folder could
// leave a registry file there, and importing it would change the machine's registry with the
// installer's rights.
std::wstring CheckedCopy(model::SetupContext& ctx, const std::wstring& placed,
                         const std::wstring& name) {
    const std::wstring checked = ctx.state.SourceFolder + name;
    if (ctx.state.SourceFolder.empty() || !ctx.os.files.FileExists(checked)) return L"";
    const auto placedBytes = ctx.os.files.ReadBytes(placed);
    const auto checkedBytes = ctx.os.files.ReadBytes(checked);
    if (!placedBytes || !checkedBytes || *placedBytes != *checkedBytes) return L"";
    return checked;
}

// The registry files the program files brought are imported without a prompt and removed. The
// import reads the checked copy, which nobody can change meanwhile, not the placed one.
void ImportRegistryFiles(model::SetupContext& ctx) {
    const std::wstring& caption = ctx.window[model::SetupFolderEdit].caption;
    // Without a folder the listing would read the current one.
    if (caption.empty()) return;
    const std::wstring setupFolder = model::IncludeBackslash(caption);
    for (const auto& name : ctx.os.files.List(setupFolder + kRegistryFiles)) {
        if (name.empty() || name.front() == L'.') continue;
        const std::wstring placed = setupFolder + name;
        const std::wstring checked = CheckedCopy(ctx, placed, name);
        if (checked.empty()) continue;
        if (Run(ctx, kRegistryEditor, model::Format(kImportParameters, {checked}))) {
            toolkit::DeleteFileOrJunction(ctx, placed);
        }
    }
}

}  // namespace

bool InstallExtraComponents(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    if (!ProgramTicked(ctx.window)) return true;
    if (!ctx.state.WindowsServer) InstallThemes(ctx, server);
    InstallRemoteSupport(ctx, server);
    InstallFlash(ctx, server);
    InstallRuntimeLibraries(ctx, server);
    ImportRegistryFiles(ctx);
    return true;
}

}  // namespace dovani::deployment
