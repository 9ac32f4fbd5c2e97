/*
 * Creates a shell link to an installed program on the all-users desktop and in a program group
 * under the all-users Start menu programs. CreateShortcut fills one link object with the target,
 * arguments, description and working folder, then SaveLinks saves that same object to each place.
 * The result reflects only the Start-menu link. A missing target file is skipped as a success, and
 * a PlatformError from filling or saving becomes false.
 */
#include "deployment/Shortcuts.h"

#include "model/Text.h"
#include "platform/PlatformError.h"
#include "toolkit/FilePlacement.h"

namespace dovani::deployment {

namespace {

using platform::ShellFolder;

const wchar_t* const kGroupDisplayName = L"프로그램 그룹";

// The target's folder without its trailing backslash, except after a drive ("C:\").
std::wstring WorkingFolder(const std::wstring& target) {
    // Example: C:\App\pos.exe gives C:\App, while C:\pos.exe keeps C:\, because a bare drive needs
    // its backslash.
    std::wstring folder = model::ExtractFilePath(target);
    if (folder.size() > 1 && folder.back() == L'\\' && folder[folder.size() - 2] != L':') {
        folder.pop_back();
    }
    return folder;
}

void FillIn(platform::ShellLink& link, const std::wstring& target, const std::wstring& arguments,
            const std::wstring& name) {
    link.SetDescription(L"도바니포스 " + name + L" 프로그램");
    link.SetPath(target);
    link.SetArguments(arguments);
    link.SetWorkingDirectory(WorkingFolder(target));
}

// A folder the shell cannot name is no place for a link: without this the link would land in
// the root of the current drive.
std::wstring ShellFolderPath(platform::ShellLinks& links, ShellFolder folder) {
    const std::wstring path = links.FolderPath(folder);
    return path.empty() ? path : model::IncludeBackslash(path);
}

bool SaveLink(model::SetupContext& ctx, platform::ShellLink& link, const std::wstring& path) {
    const bool saved = link.Save(path);
    // Both outcomes are logged with the full link path.
    ctx.Log((saved ? L"바로가기 만듦: " : L"바로가기 만들기 실패: ") + path);
    return saved;
}

bool SaveLinks(model::SetupContext& ctx, platform::ShellLink& link, const std::wstring& name,
               const std::wstring& group, OnDesktop desktop, InProgramMenu programMenu) {
    if (desktop == OnDesktop::Yes) {
        const std::wstring folder = ShellFolderPath(ctx.os.shellLinks, ShellFolder::CommonDesktop);
        // A desktop link that cannot be saved, or a desktop the shell cannot name, does not count
        // as a failure.
        if (!folder.empty()) SaveLink(ctx, link, folder + name + L".lnk");
    }
    // Without a program-menu link nothing left can fail, so the result is true.
    if (programMenu == InProgramMenu::No) return true;
    const std::wstring programs = ShellFolderPath(ctx.os.shellLinks, ShellFolder::CommonPrograms);
    if (programs.empty()) return false;
    const std::wstring folder = programs + group;
    // The link is saved inside the group folder, so that folder is created first; if it cannot be
    // created, the shortcut fails.
    if (!toolkit::CreateFolder(ctx, folder, kGroupDisplayName)) return false;
    return SaveLink(ctx, link, folder + L"\\" + name + L".lnk");
}

}  // namespace

bool CreateShortcut(model::SetupContext& ctx, const std::wstring& fileName,
                    const std::wstring& arguments, const std::wstring& shortcutName,
                    const std::wstring& programGroup, OnDesktop desktop,
                    InProgramMenu programMenu) {
    // A missing target is not an error: no link is made and the caller sees success.
    if (!ctx.os.files.FileExists(fileName)) return true;
    // Create is called outside the try, so an error it raises reaches the caller.
    const auto link = ctx.os.shellLinks.Create();
    try {
        FillIn(*link, fileName, arguments, shortcutName);
        return SaveLinks(ctx, *link, shortcutName, programGroup, desktop, programMenu);
    } catch (const platform::PlatformError&) {
        return false;
    }
}

}  // namespace dovani::deployment
