/*
 * Carries out the removal of an installation. UninstallProgram first has CheckUninstallFolder vet
 * the folder and stops after one error message when it is refused. Otherwise it runs the steps in
 * a fixed order: shortcuts, COM registrations and the security module go before any file is
 * deleted, and the suite's programs are asked to end before the folder is emptied. Every file that
 * cannot be deleted now goes into one DeletionBatch, which the VAN step and the folder step share.
 * The batch is written out only after all deletions were tried, and the closing messages report
 * what stayed.
 */
#include "deployment/Uninstall.h"

#include <vector>

#include "deployment/DeletionBatch.h"
#include "deployment/ShortcutRemoval.h"
#include "deployment/UninstallTarget.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "toolkit/ComRegistration.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/FileIndex.h"
#include "toolkit/FilePlacement.h"
#include "toolkit/RegistryWrites.h"

namespace dovani::deployment {

namespace {

using platform::RootKey;
using toolkit::ProgramWindow;
using toolkit::WaitFor;

// The product display name fills the first %s of each message; the second %s of kFilesLeftOut
// takes the files that were left out, each preceded by "\r".
const wchar_t* const kFolderNotGiven = L"%s 설치 폴더를 지정하지 않아 설치를 제거할 수 없습니다.";
const wchar_t* const kSystemFolder =
    L"%s 프로그램이 시스템 폴더에 설치되어 있어 제거할 수 없습니다.";
const wchar_t* const kSomeFilesLeft =
    L"%s 프로그램 제거 도중 일부 파일이 삭제되지 않았습니다.\r재부팅하면 지워지지만 지워지지 않을 "
    L"경우 수동으로 제거하십시오.";
const wchar_t* const kFilesLeftOut =
    L"%s 프로그램 제거 도중 다음 파일은 경로에 배치 파일에 쓸 수 없는 문자가 있어 자동으로 지울 "
    L"수 없습니다. 수동으로 제거하십시오.%s";
const wchar_t* const kDone = L"%s 프로그램 제거가 완료되었습니다.";

// The same name is used as the RunOnce value name in WriteDeletionBatch.
const wchar_t* const kBatchName = L"DovaniDel.bat";
const wchar_t* const kPathValue = L"path";
const wchar_t* const kBackOfficeProgram = L"DovaniShop.exe";
const wchar_t* const kPosProgram = L"DovoRAR.exe";
const wchar_t* const kSecurityUninstaller = L"%sSoftCamp\\Secure KeyStroke for POS\\%s";

// Each pass pauses after every window found, so the longest wait is passes × windows × pause; with
// two windows present on all three passes that is 3 s.
constexpr int kEndSessionPasses = 3;
constexpr unsigned kEndSessionPauseMs = 500;

// Drops empty names and every name starting with a dot, which covers "." and ".." but also any
// file such as ".cfg".
bool IsListedName(const std::wstring& name) {
    return !name.empty() && name.front() != L'.';
}

// True only when all the given bits are set; with bits of zero it is always true.
bool Has(std::uint32_t attributes, std::uint32_t bits) {
    return (attributes & bits) == bits;
}

// A read-only file is the installer's own to delete as well.
bool DeleteReadOnlyFile(platform::Platform& os, const std::wstring& path) {
    if (toolkit::DeleteFileOrJunction(os, path)) return true;
    // Kept so the caller sees why the plain delete failed, not the error of the retry.
    const auto firstError = os.system.LastError();
    const auto attributes = os.files.Attributes(path);
    // Only the read-only bit is cleared and the other attributes are kept. If the delete still
    // fails, the old attributes are put back so the file that stays looks as before.
    if (attributes && Has(*attributes, platform::attr::ReadOnly) &&
        os.files.SetAttributes(path, *attributes & ~platform::attr::ReadOnly)) {
        if (os.files.DeleteFile(path)) return true;
        os.files.SetAttributes(path, *attributes);
    }
    os.system.SetLastError(firstError);
    return false;
}

// A file left for the batch is logged as such, with the reason it stayed.
bool DeleteInstalledFile(model::SetupContext& ctx, const std::wstring& path) {
    if (DeleteReadOnlyFile(ctx.os, path)) {
        ctx.Log(L"파일 삭제: " + path);
        return true;
    }
    // Read before logging and set again after it, since logging may change the last error and
    // callers may still read it.
    const auto code = ctx.os.system.LastError();
    ctx.Log(L"파일 삭제 실패 (재부팅 후 삭제): " + path + L": " +
            ctx.os.system.SystemMessage(code));
    ctx.os.system.SetLastError(code);
    return false;
}

// Splits on LF and drops one trailing CR, so CRLF and LF lists give the same lines; for example
// "a\r\nb" gives "a" and "b".
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines = model::SplitText(text, L'\n');
    for (auto& line : lines) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
    }
    return lines;
}

void RemoveShortcutsOfSuite(model::SetupContext& ctx) {
    RemoveShortcuts(ctx, kBackOfficeProgram, OnDesktop::Yes, InProgramMenu::Yes);
    RemoveShortcuts(ctx, kPosProgram, OnDesktop::Yes, InProgramMenu::Yes);
    // The running module's own name gets only the program-menu shortcut removed, never a desktop
    // one.
    RemoveShortcuts(ctx, model::ExtractFileName(ctx.os.system.ModulePath()), OnDesktop::No,
                    InProgramMenu::Yes);
}

void UnregisterControls(model::SetupContext& ctx, const std::wstring& folder) {
    // The folder ends in a backslash, so the pattern is "<folder>*.ocx". Only the top level is
    // unregistered, and it must happen while the files still exist.
    for (const auto& name : ctx.os.files.List(folder + L"*.ocx")) {
        if (IsListedName(name)) toolkit::UnregisterComLibrary(ctx, folder + name);
    }
}

// Both uninstallers run hidden and are waited for. Their results are ignored, so a missing
// uninstaller does not stop the removal.
void RemoveSecurityModule(model::SetupContext& ctx) {
    const std::wstring uninstaller =
        model::Format(kSecurityUninstaller, {ctx.state.ProgramFilesFolder, L"UnSCSKPOS.exe"});
    toolkit::ExecuteAndWait(ctx, uninstaller, L"-u", L"", ProgramWindow::Hidden, WaitFor::End);
    toolkit::ExecuteAndWait(ctx, ctx.state.SystemFolder + L"POSManager.exe", L"-u", L"",
                            ProgramWindow::Hidden, WaitFor::End);
}

// The VAN step lists only files it placed directly in the system folder; any other line is not
// ours to delete.
bool IsVanFile(model::SetupContext& ctx, const std::wstring& line) {
    // For example, with a system folder of "C:\Windows\System32\", the line
    // "c:\windows\system32\abc.ocx" matches the prefix without regard to case, and the remainder
    // "abc.ocx" must then pass IsBareFileName. A line no longer than the folder itself is refused.
    const std::wstring& system = ctx.state.SystemFolder;
    if (system.empty() || line.size() <= system.size()) return false;
    if (!model::EqualsNoCase(line.substr(0, system.size()), system)) return false;
    return toolkit::IsBareFileName(line.substr(system.size()));
}

void RemoveVanFiles(model::SetupContext& ctx, const std::wstring& folder, DeletionBatch& batch) {
    const std::wstring list = folder + model::VanListFile;
    // A missing or unreadable list means there are no VAN files to remove.
    if (!ctx.os.files.FileExists(list)) return;
    const auto bytes = ctx.os.files.ReadBytes(list);
    if (!bytes) return;
    // The list is stored in the system code page and is converted before it is split.
    for (const auto& line : Lines(ctx.os.system.FromSystemCodePage(*bytes))) {
        // Lines in brackets are section headers that name the package.
        if (line.empty() || line.front() == L'[' || !IsVanFile(ctx, line)) continue;
        if (!ctx.os.files.FileExists(line)) continue;
        // The match is a substring test, so ".ocx" anywhere in the lowercased path counts, not
        // only as the extension. The control is unregistered before its file is deleted.
        if (model::Contains(model::LowerCase(line), L".ocx")) {
            toolkit::UnregisterComLibrary(ctx, line);
        }
        if (!DeleteInstalledFile(ctx, line)) batch.Add(line);
    }
}

void AskSuiteProgramsToEnd(model::SetupContext& ctx) {
    for (int pass = 0; pass < kEndSessionPasses; ++pass) {
        // Windows are looked up again on every pass, and one that is not found is skipped. The
        // replies are ignored.
        for (const auto& entry : model::SuiteWindows) {
            const auto window = ctx.os.windows.FindWindow(entry.className, entry.title);
            if (!window) continue;
            ctx.os.windows.SendMessage(*window, platform::wm::QueryEndSession, 0, 0);
            ctx.os.pump.Sleep(kEndSessionPauseMs);
        }
    }
}

// A subfolder that holds a database file directly keeps the suite's data: it stays whole.
bool HoldsDatabaseFile(platform::FileSystem& files, const std::wstring& folder) {
    // Only the direct children are checked. A name holding ".mdf" anywhere counts, e.g.
    // "shop.mdf.bak". Attributes that cannot be read give 0, so the entry is treated as a file.
    for (const auto& name : files.List(folder + L"*.*")) {
        if (!IsListedName(name)) continue;
        const auto attributes = files.Attributes(folder + name).value_or(0);
        if (Has(attributes, platform::attr::Directory)) continue;
        if (model::Contains(model::LowerCase(name), L".mdf")) return true;
    }
    return false;
}

// Removes every junction and link inside a folder tree (the links, never what they lead to) so
// that deleting the tree cannot reach outside it. False when one of them stays.
bool DetachLinks(model::SetupContext& ctx, const std::wstring& folder) {
    for (const auto& name : ctx.os.files.List(folder + L"*.*")) {
        if (!IsListedName(name)) continue;
        const std::wstring path = folder + name;
        const auto attributes = ctx.os.files.Attributes(path).value_or(0);
        // The reparse bit is tested first, so a junction is never descended into. The walk stops
        // at the first link that stays and leaves the rest.
        if (Has(attributes, platform::attr::ReparsePoint)) {
            if (!toolkit::DeleteFileOrJunction(ctx, path)) return false;
        } else if (Has(attributes, platform::attr::Directory)) {
            if (!DetachLinks(ctx, path + L"\\")) return false;
        }
    }
    return true;
}

void RemoveFolderContents(model::SetupContext& ctx, const std::wstring& folder,
                          DeletionBatch& batch) {
    for (const auto& name : ctx.os.files.List(folder + L"*.*")) {
        if (!IsListedName(name)) continue;
        const std::wstring path = folder + name;
        const auto attributes = ctx.os.files.Attributes(path).value_or(0);
        // Tested before the directory bit because a junction carries both bits.
        if (Has(attributes, platform::attr::ReparsePoint)) {
            // Only the link goes; a junction that stays is kept like any folder.
            if (!toolkit::DeleteFileOrJunction(ctx, path) &&
                !Has(attributes, platform::attr::Directory)) {
                batch.Add(path);
            }
        } else if (Has(attributes, platform::attr::Directory)) {
            const std::wstring subfolder = path + L"\\";
            // A database-holding subfolder is kept whole and logged; nothing inside it is touched.
            if (HoldsDatabaseFile(ctx.os.files, subfolder)) {
                ctx.Log(L"데이터베이스 파일이 있어 남김: " + subfolder);
                continue;
            }
            // The subfolder is deleted only when every link inside it is gone; otherwise it stays
            // untouched.
            if (DetachLinks(ctx, subfolder)) {
                toolkit::DeleteFolder(ctx, subfolder, toolkit::FolderPart::Whole);
            }
        } else if (!DeleteInstalledFile(ctx, path)) {
            batch.Add(path);
        }
    }
}

void RemoveRegistryEntries(model::SetupContext& ctx) {
    // Only the "path" value goes; the product key itself remains.
    if (ctx.os.registry.KeyExists(RootKey::LocalMachine, model::ProductRegistryKey)) {
        toolkit::DeleteRegistryValue(ctx, RootKey::LocalMachine, model::ProductRegistryKey,
                                     kPathValue);
    }
}

void WriteDeletionBatch(model::SetupContext& ctx, const DeletionBatch& batch) {
    if (!batch.HasLines()) return;
    const std::wstring file = ctx.state.WindowsFolder + kBatchName;
    // When Text yields nothing or the file cannot be written, no RunOnce entry is made and the
    // files stay.
    const auto text = batch.Text(file);
    if (!text || !toolkit::WriteSetupFile(ctx, file, *text)) return;
    if (ctx.os.registry.KeyExists(RootKey::LocalMachine, model::RunOnceRegistryKey)) {
        // The path is quoted so that a Windows folder containing spaces still runs as one command.
        toolkit::TryWriteRegistryString(ctx, RootKey::LocalMachine, model::RunOnceRegistryKey,
                                        kBatchName, L"\"" + file + L"\"");
    }
}

void RemoveUninstallEntry(model::SetupContext& ctx) {
    const std::wstring entry = std::wstring(model::UninstallRegistryKey);
    // The entry is deleted only when its parent key exists.
    if (ctx.os.registry.KeyExists(RootKey::LocalMachine, model::UninstallRegistryParent)) {
        toolkit::DeleteRegistryKey(ctx, RootKey::LocalMachine, entry);
    }
}

void ReportLeftovers(model::SetupContext& ctx, const DeletionBatch& batch) {
    const std::wstring product = model::ProductDisplayName;
    // The leftovers queued in the batch give an information message, while the files kept out of
    // the batch give a separate error listing them.
    if (batch.HasLines()) ctx.messages.ShowInformation(model::Format(kSomeFilesLeft, {product}));
    if (!batch.LeftOut().empty()) {
        std::wstring files;
        for (const auto& file : batch.LeftOut()) files += L"\r" + file;
        ctx.messages.ShowError(model::Format(kFilesLeftOut, {product, files}));
    }
}

}  // namespace

void UninstallProgram(model::SetupContext& ctx, const UninstallSteps& steps) {
    const std::wstring product = model::ProductDisplayName;
    // Refused folders return before any step runs, so nothing is changed on disk or in the
    // registry.
    const UninstallTarget target = CheckUninstallFolder(ctx, ctx.state.UninstallFolder);
    if (target.verdict == TargetVerdict::NotGiven) {
        return ctx.messages.ShowError(model::Format(kFolderNotGiven, {product}));
    }
    if (target.verdict == TargetVerdict::SystemFolder) {
        return ctx.messages.ShowError(model::Format(kSystemFolder, {product}));
    }
    const std::wstring folder = target.folder;
    // The checked, full spelling is stored so that later steps and the state agree on one folder.
    ctx.state.UninstallFolder = folder;

    // The firewall callback is optional; when it is empty this step is skipped.
    if (steps.RemoveFirewallRules) steps.RemoveFirewallRules(folder);
    RemoveShortcutsOfSuite(ctx);
    UnregisterControls(ctx, folder);
    RemoveSecurityModule(ctx);
    DeletionBatch batch(ctx.os.system);
    RemoveVanFiles(ctx, folder, batch);
    // Done after the VAN files and just before the folder is emptied, so that the programs release
    // their files first.
    AskSuiteProgramsToEnd(ctx);
    RemoveFolderContents(ctx, folder, batch);
    // Runs after the contents, when only the folders that were emptied remain.
    toolkit::RemoveEmptyFolders(ctx, folder);
    RemoveRegistryEntries(ctx);
    // Written after all deletions have been tried, so that it holds every leftover.
    WriteDeletionBatch(ctx, batch);
    RemoveUninstallEntry(ctx);
    ReportLeftovers(ctx, batch);
    ctx.messages.ShowInformation(model::Format(kDone, {product}));
}

}  // namespace dovani::deployment
