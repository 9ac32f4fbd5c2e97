#include "deployment/VanModule.h"

#include <optional>
#include <vector>

#include "model/ComponentBoxes.h"
#include "model/ControlIds.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "platform/ErrorCodes.h"
#include "platform/PlatformError.h"
#include "toolkit/ArchiveUnpack.h"
#include "toolkit/ComRegistration.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/FileIndex.h"
#include "toolkit/FilePlacement.h"

namespace dovani::deployment {

namespace {

using enum model::ControlId;
using toolkit::ProgramWindow;
using toolkit::WaitFor;

const wchar_t* const kInstallFailed = L"%s을(를) 설치하지 못했습니다.\r";
const wchar_t* const kCopyFailed = L"%s(%s) 파일을 복사하지 못했습니다.\r";
const wchar_t* const kCopying = L"%s 복사 중...";
const wchar_t* const kInstalling = L"%s 설치 중...";

const wchar_t* const kDriverFolder = L"VANDriver";
const wchar_t* const kSecurityFolder = L"VANSecurity";
const wchar_t* const kRegistryEditor = L"regedit.exe";
const wchar_t* const kImportParameters = L"/s \"%s\"";
const wchar_t* const kSecurityUninstaller = L"%sSoftCamp\\Secure KeyStroke for POS\\%s";

bool Has(std::uint32_t attributes, std::uint32_t bits) {
    return (attributes & bits) == bits;
}

bool IsListedName(const std::wstring& name) {
    return !name.empty() && name.front() != L'.';
}

// Where the step's files go, all ending in a backslash.
struct Places {
    std::wstring system;
    std::wstring setup;
    std::wstring work;  // the package as 7-Zip alone unpacked it
};

bool Fail(model::SetupContext& ctx, const std::wstring& text) {
    ctx.window.SetChecked(VANModuleCheckBox, false);
    ctx.messages.ShowError(text);
    return false;
}

// The message of a failed start, ended by the system's reason for it.
bool FailWithReason(model::SetupContext& ctx, const std::wstring& text) {
    const auto code = ctx.os.system.LastError();
    return Fail(ctx, text + ctx.os.system.SystemMessage(code));
}

bool FetchWithUnpacker(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                       const std::wstring& caption, const std::wstring& file) {
    const auto results =
        toolkit::DownloadFiles(ctx, server, caption, {toolkit::SevenZipProgram, file},
                               toolkit::DateCheck::On, toolkit::CommonPackageAddress(server));
    return results.size() == 2 && results[0] && results[1];
}

// A folder that 7-Zip alone fills: whatever an earlier run or anyone else left at its place goes
// first, so that what is found in it afterwards is the checked package and nothing else. A link
// at its place goes as a link, never what it leads to.
bool ClearFolder(model::SetupContext& ctx, const std::wstring& folder) {
    const auto attributes = ctx.os.files.Attributes(folder);
    if (!attributes) return true;
    if (Has(*attributes, platform::attr::Directory) &&
        !Has(*attributes, platform::attr::ReparsePoint)) {
        toolkit::DeleteFolder(ctx, folder, toolkit::FolderPart::Whole);
    } else {
        toolkit::DeleteFileOrJunction(ctx, folder);
    }
    if (!ctx.os.files.Attributes(folder)) return true;
    ctx.os.system.SetLastError(platform::err::AlreadyExists);
    return false;
}

bool UnpackInto(model::SetupContext& ctx, const std::wstring& folder, const VanChoice& van) {
    return toolkit::UnpackArchive(ctx, folder, ctx.state.SourceFolder + van.package);
}

// The package's top-level entries in listing order; empty when one of them is not a bare name
// that stays inside the work folder.
std::optional<std::vector<std::wstring>> ListPackage(model::SetupContext& ctx,
                                                     const std::wstring& work) {
    std::vector<std::wstring> names;
    for (const auto& name : ctx.os.files.List(work + L"*.*")) {
        if (name.empty() || name == L"." || name == L"..") continue;
        const auto attributes = ctx.os.files.Attributes(work + name);
        if (!toolkit::IsBareFileName(name) || !attributes ||
            Has(*attributes, platform::attr::ReparsePoint)) {
            ctx.Log(L"VAN 패키지 거부: 안전하지 않은 항목 \"" + name + L"\"");
            return std::nullopt;
        }
        if (IsListedName(name)) names.push_back(name);
    }
    return names;
}

// The list the removal reads: the package's name, then every entry placed in the system folder.
// All of them are there once unpacked, so all are listed before anything of them runs.
void WriteVanList(model::SetupContext& ctx, const Places& at, const VanChoice& van,
                  const std::vector<std::wstring>& names) {
    if (names.empty()) return;
    const std::wstring packageName = van.package.substr(0, van.package.rfind(L'.'));
    std::wstring text = L"[" + packageName + L"]\r\n";
    for (const auto& name : names) text += at.system + name + L"\r\n";
    const std::wstring file = at.setup + model::VanListFile;
    if (!ctx.os.files.WriteBytes(file, ctx.os.system.ToSystemCodePage(text))) {
        ctx.Log(L"파일 쓰기 실패: " + file);
        throw platform::PlatformError(std::wstring(model::VanListFile) + L": " + file + L"\r" +
                                      ctx.os.system.SystemMessage(ctx.os.system.LastError()));
    }
    ctx.Log(L"파일 씀: " + file + L" (" + std::to_wstring(names.size()) + L"개 항목)");
}

// True when the placed file holds exactly what the checked package unpacked under that name.
bool SameAsPackage(model::SetupContext& ctx, const std::wstring& placed,
                   const std::wstring& packaged) {
    const auto placedBytes = ctx.os.files.ReadBytes(placed);
    const auto packagedBytes = ctx.os.files.ReadBytes(packaged);
    const bool same = placedBytes && packagedBytes && *placedBytes == *packagedBytes;
    if (!same) ctx.Log(L"패키지와 다른 파일이므로 사용하지 않음: " + placed);
    return same;
}

// Stale .NET wrappers of a control would shadow the newly registered one.
void DeleteInteropWrappers(model::SetupContext& ctx, const Places& at, const std::wstring& name) {
    const std::wstring library = name.substr(0, name.rfind(L'.')) + L".dll";
    for (const auto* prefix : {L"AxInterop.", L"Interop."}) {
        for (const auto* folder : {&at.system, &at.setup}) {
            const std::wstring wrapper = *folder + prefix + library;
            if (!ctx.os.files.Attributes(wrapper)) continue;
            toolkit::DeleteFileOrJunction(ctx, wrapper);
        }
    }
}

void SetUpEntry(model::SetupContext& ctx, const Places& at, const std::wstring& name) {
    const std::wstring lower = model::LowerCase(name);
    const std::wstring placed = at.system + name;
    if (model::Contains(lower, L".ocx")) {
        toolkit::RegisterComLibrary(ctx, placed);
        DeleteInteropWrappers(ctx, at, name);
    } else if (lower.ends_with(L".reg") && SameAsPackage(ctx, placed, at.work + name)) {
        toolkit::ExecuteAndWait(ctx, kRegistryEditor, model::Format(kImportParameters, {placed}),
                                L"", ProgramWindow::Hidden, WaitFor::End);
    }
}

// The driver setups run from the system folder's copy, but only those the checked package holds.
void RunDriverSetups(model::SetupContext& ctx, const Places& at) {
    const std::wstring folder = at.system + kDriverFolder;
    const auto attributes = ctx.os.files.Attributes(folder);
    if (!attributes || !Has(*attributes, platform::attr::Directory)) return;
    if (Has(*attributes, platform::attr::ReparsePoint)) {
        ctx.Log(L"링크이므로 실행하지 않고 링크만 삭제: " + folder);
        toolkit::DeleteFileOrJunction(ctx, folder);
        return;
    }
    const std::wstring packaged = at.work + kDriverFolder + L"\\";
    for (const auto& name : ctx.os.files.List(packaged + L"*.exe")) {
        if (!IsListedName(name) || !toolkit::IsBareFileName(name)) continue;
        const std::wstring program = folder + L"\\" + name;
        if (!SameAsPackage(ctx, program, packaged + name)) continue;
        toolkit::ExecuteAndWait(ctx, program, L"", L"", ProgramWindow::Shown, WaitFor::End);
    }
    toolkit::DeleteFolder(ctx, folder, toolkit::FolderPart::Whole);
}

void RemoveEarlierSecurityModule(model::SetupContext& ctx) {
    const std::wstring uninstaller =
        model::Format(kSecurityUninstaller, {ctx.state.ProgramFilesFolder, L"UnSCSKPOS.exe"});
    toolkit::ExecuteAndWait(ctx, uninstaller, L"-u", L"", ProgramWindow::Hidden, WaitFor::End);
    toolkit::ExecuteAndWait(ctx, ctx.state.SystemFolder + L"POSManager.exe", L"-u", L"",
                            ProgramWindow::Hidden, WaitFor::End);
}

bool InstallPackage(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                    const VanChoice& van) {
    if (!FetchWithUnpacker(ctx, server, van.caption, van.package)) {
        return Fail(ctx, toolkit::DownloadFailedText(van.caption, van.package));
    }
    ctx.messages.ShowProgress(model::Format(kCopying, {van.caption}));
    const std::wstring work = ctx.state.SourceFolder + kDriverFolder;
    const Places at{ctx.state.SystemFolder,
                    model::IncludeBackslash(ctx.window[SetupFolderEdit].caption), work + L"\\"};
    const std::wstring failed = model::Format(kInstallFailed, {van.caption});
    // The package is unpacked and looked at in the work folder before any of it reaches the
    // system folder.
    if (!ClearFolder(ctx, work) || !UnpackInto(ctx, work, van)) return FailWithReason(ctx, failed);
    const auto names = ListPackage(ctx, at.work);
    if (!names) return Fail(ctx, toolkit::DownloadFailedText(van.caption, van.package));
    if (!UnpackInto(ctx, at.system, van) || !UnpackInto(ctx, at.setup, van)) {
        return FailWithReason(ctx, failed);
    }
    ctx.messages.ShowProgress(model::Format(kInstalling, {van.caption}));
    WriteVanList(ctx, at, van, *names);
    for (const auto& name : *names) SetUpEntry(ctx, at, name);
    RunDriverSetups(ctx, at);
    return true;
}

struct SecurityModule {
    std::wstring caption;
    std::wstring installer;
    std::wstring parameters;
};

SecurityModule ReadSecurityModule(const model::WindowModel& w, int index) {
    return {model::SelectedText(w, VANSecurityModuleComboBox),
            index == 1 ? L"SCSKFPInst.exe" : L"Pos_Installer.exe", index == 2 ? L"usenewps2" : L""};
}

// The downloaded installer is an archive of the program of the same name. It is unpacked into a
// folder of its own: the checked download stays held and unchanged under its name.
bool InstallSecurityModule(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                           const SecurityModule& module) {
    if (!FetchWithUnpacker(ctx, server, module.caption, module.installer)) {
        return Fail(ctx, toolkit::DownloadFailedText(module.caption, module.installer));
    }
    ctx.messages.ShowProgress(model::Format(kCopying, {module.caption}));
    const std::wstring folder = ctx.state.SourceFolder + kSecurityFolder;
    if (!ClearFolder(ctx, folder) ||
        !toolkit::UnpackArchive(ctx, folder, ctx.state.SourceFolder + module.installer)) {
        return FailWithReason(ctx, model::Format(kCopyFailed, {module.caption, module.installer}));
    }
    if (!toolkit::ExecuteAndWait(ctx, folder + L"\\" + module.installer, module.parameters, L"",
                                 ProgramWindow::Hidden, WaitFor::End)) {
        return FailWithReason(ctx, model::Format(kInstallFailed, {module.caption}));
    }
    return true;
}

}  // namespace

VanChoice ReadVanChoice(const model::WindowModel& w) {
    const std::wstring text = model::SelectedText(w, VANModuleComboBox);
    const auto open = text.find(L" (");
    VanChoice van;
    van.networkCode = open == std::wstring::npos ? L"" : text.substr(0, open);
    van.securityIndex = w[VANSecurityModuleComboBox].itemIndex;
    van.package = van.networkCode + (van.securityIndex >= 1 ? L"_s" : L"") + L".7z";
    van.caption = model::Format(L"%s %s", {text, w[VANModuleLabel].caption});
    return van;
}

bool InstallVANModule(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    auto& w = ctx.window;
    if (!model::IsSelected(w, VANModuleCheckBox) || w[VANModuleComboBox].itemIndex < 0) {
        return true;
    }
    const VanChoice van = ReadVanChoice(w);
    ctx.Log(L"VAN 모듈: " + van.package + L", 보안 모듈 " + std::to_wstring(van.securityIndex));
    if (!InstallPackage(ctx, server, van)) return false;
    RemoveEarlierSecurityModule(ctx);
    if (van.securityIndex >= 1 &&
        !InstallSecurityModule(ctx, server, ReadSecurityModule(w, van.securityIndex))) {
        return false;
    }
    w.SetEnabled(VANModuleCheckBox, false);
    w.SetEnabled(VANModuleComboBox, w[VANModuleCheckBox].enabled);
    w.SetEnabled(VANSecurityModuleComboBox, w[VANModuleCheckBox].enabled);
    return true;
}

}  // namespace dovani::deployment
