/*
 * Finds and deletes all-users shortcuts by the file name of their target. FindShortcutFile walks a
 * folder tree depth first and reads each link it meets. RemoveShortcuts gets the desktop and
 * programs folders from the shell through FindIn. After deleting a Start-menu link, it also
 * removes the folders left empty between that link and the programs folder.
 */
#include "deployment/ShortcutRemoval.h"

#include "model/Text.h"
#include "toolkit/FilePlacement.h"

namespace dovani::deployment {

namespace {

using platform::ShellFolder;

bool IsListedName(const std::wstring& name) {
    // Skips . and .. as well as every other name that starts with a dot.
    return !name.empty() && name.front() != L'.';
}

// The link found in one of the shell's folders, or empty.
std::wstring FindIn(platform::Platform& os, ShellFolder place, const std::wstring& fileName,
                    std::wstring& folder) {
    // folder is set before the search, so the caller gets the shell folder even when no link is
    // found.
    folder = os.shellLinks.FolderPath(place);
    if (folder.empty()) return {};
    folder = model::IncludeBackslash(folder);
    return FindShortcutFile(os, folder, fileName);
}

}  // namespace

std::wstring FindShortcutFile(platform::Platform& os, const std::wstring& folder,
                              const std::wstring& fileName) {
    for (const auto& name : os.files.List(folder + L"*.*")) {
        if (!IsListedName(name)) continue;
        const std::wstring path = folder + name;
        // A path whose attributes cannot be read counts as a plain file.
        const auto attributes = os.files.Attributes(path).value_or(0);
        if ((attributes & platform::attr::Directory) != 0) {
            // A junction may lead anywhere, even back up into this tree.
            if ((attributes & platform::attr::ReparsePoint) != 0) continue;
            const std::wstring found = FindShortcutFile(os, path + L"\\", fileName);
            if (!found.empty()) return found;
        } else if (model::Contains(model::LowerCase(name), L".lnk")) {
            const auto link = os.shellLinks.Read(path);
            if (link && model::ExtractFileName(link->path) == fileName) return path;
        }
    }
    return {};
}

void RemoveShortcuts(model::SetupContext& ctx, const std::wstring& fileName, OnDesktop desktop,
                     InProgramMenu programMenu) {
    std::wstring folder;
    if (desktop == OnDesktop::Yes) {
        const std::wstring link = FindIn(ctx.os, ShellFolder::CommonDesktop, fileName, folder);
        // A failed desktop deletion is ignored, and the program menu is still searched.
        if (!link.empty()) toolkit::DeleteFileOrJunction(ctx, link);
    }
    if (programMenu == InProgramMenu::Yes) {
        const std::wstring link = FindIn(ctx.os, ShellFolder::CommonPrograms, fileName, folder);
        if (link.empty() || !toolkit::DeleteFileOrJunction(ctx, link)) return;
        // folder now holds the programs folder set by the second FindIn, which bounds how far up
        // empty folders are removed.
        toolkit::RemoveEmptyFolders(ctx, model::ExtractFilePath(link), folder);
    }
}

}  // namespace dovani::deployment
