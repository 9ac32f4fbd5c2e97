/*
 * Decides whether a folder may be removed. CheckUninstallFolder adds a trailing backslash,
 * requires an existing full path and resolves it with FullPathName. It then refuses anything that
 * contains the Windows folder or lies under it, a drive or share root, any folder that is a prefix
 * of a protected folder, and any path with a reparse point on it. Comparisons use lowercase paths
 * ending in a backslash.
 */
#include "deployment/UninstallTarget.h"

#include <vector>

#include "model/Text.h"

namespace dovani::deployment {

namespace {

bool IsFullPath(const std::wstring& path) {
    // Accepts "C:\..." with an ASCII drive letter, or any UNC path starting with "\\"; "C:" and
    // "C:foo" are refused.
    const bool drive =
        path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    return drive || path.starts_with(L"\\\\");
}

// "D:\" or "\\server\share\" (the folder ends in a backslash).
bool IsRoot(const std::wstring& folder) {
    if (folder.size() == 3 && folder[1] == L':') return true;
    if (!folder.starts_with(L"\\\\")) return false;
    // For example, "\\server\share\" splits into "server", "share" and "", which counts two names,
    // so it is a root.
    const auto names = model::SplitText(folder.substr(2), L'\\');
    std::size_t count = 0;
    for (const auto& name : names) count += name.empty() ? 0 : 1;
    return count <= 2;
}

std::wstring Canonical(platform::FileSystem& files, const std::wstring& folder) {
    const std::wstring full = files.FullPathName(folder);
    return model::LowerCase(model::IncludeBackslash(full.empty() ? folder : full));
}

// True when the folder is one of the protected ones or lies above one of them.
bool CoversSystemFolder(model::SetupContext& ctx, const std::wstring& lowerFolder) {
    const std::vector<std::wstring> guarded = {
        ctx.state.WindowsFolder,
        ctx.state.SystemFolder,
        ctx.state.ProgramFilesFolder,
        ctx.os.system.ProfilesDirectory(),
    };
    for (const auto& folder : guarded) {
        if (folder.empty()) continue;
        // Refuses the folder when a protected folder starts with it. For example, "c:\" is a
        // prefix of "c:\windows\", and so is "c:\program files\" when Program Files is itself the
        // target.
        if (Canonical(ctx.os.files, folder).starts_with(lowerFolder)) return true;
    }
    return false;
}

bool PassesReparsePoint(platform::FileSystem& files, const std::wstring& folder) {
    std::wstring path = folder;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    for (;;) {
        const auto attributes = files.Attributes(path);
        if (attributes && (*attributes & platform::attr::ReparsePoint) != 0) return true;
        const auto slash = path.rfind(L'\\');
        // Walks up one component at a time and stops at a drive root. For "C:\a\b", it checks
        // "C:\a\b" and "C:\a", then stops because the next slash is at index 2.
        if (slash == std::wstring::npos || slash < 3) return false;
        path.resize(slash);
    }
}

}  // namespace

UninstallTarget CheckUninstallFolder(model::SetupContext& ctx, const std::wstring& folder) {
    const std::wstring given = model::IncludeBackslash(folder);
    if (given.empty() || !ctx.os.files.DirectoryExists(given) || !IsFullPath(given)) return {};
    const std::wstring full = ctx.os.files.FullPathName(given);
    if (full.empty()) return {};
    UninstallTarget target{TargetVerdict::SystemFolder, model::IncludeBackslash(full)};
    const std::wstring lower = model::LowerCase(target.folder);
    const std::wstring windows = model::LowerCase(ctx.state.WindowsFolder);
    // The Windows folder is checked three ways: in the given text, in the resolved text, and as a
    // canonical prefix.
    if (!windows.empty() &&
        (model::Contains(model::LowerCase(given), windows) || model::Contains(lower, windows) ||
         lower.starts_with(Canonical(ctx.os.files, ctx.state.WindowsFolder)))) {
        return target;
    }
    if (IsRoot(lower) || CoversSystemFolder(ctx, lower)) return target;
    if (PassesReparsePoint(ctx.os.files, target.folder)) return target;
    target.verdict = TargetVerdict::Allowed;
    return target;
}

}  // namespace dovani::deployment
