/*
 * Picks the folder the installer unpacks and downloads into, below the system's temporary folder.
 * Package folders carry the package prefix plus three digits, from 000 to 999, and are tried in
 * turn. A new one is created; an existing one is taken only when it is empty or holds a name
 * containing "dovani", and its contents are deleted first. When every number is taken, a new
 * folder with the installer's own prefix is made instead.
 */
#include "core/WorkingFolder.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "model/Text.h"
#include "toolkit/FilePlacement.h"

namespace dovani::core {

namespace {

constexpr int kNumberedFolders = 1000;
const wchar_t* const kPackagePrefix = L"7ZipSfx.";
// Folders of this run's own, when every numbered folder belongs to another program.
const wchar_t* const kOwnPrefix = L"DovaniSetup.";
const wchar_t* const kFallbackTemp = L"C:\\Temp\\";

std::wstring Numbered(const std::wstring& temp, const wchar_t* prefix, int n) {
    wchar_t digits[8];
    // %03d pads to three digits: n = 7 gives "7ZipSfx.007\". The buffer of 8 holds any number
    // below 1000 with its terminator.
    std::swprintf(digits, 8, L"%03d", n);
    return temp + prefix + digits + L"\\";
}

// Another run of this installer left the folder: a name with "dovani" in it ("*dovani*.*").
bool IsReusable(platform::FileSystem& files, const std::wstring& folder) {
    bool empty = true;
    for (const auto& name : files.List(folder + L"*")) {
        // Names starting with '.' count neither as content nor as a sign of an earlier run.
        if (name.empty() || name.front() == L'.') continue;
        if (model::Contains(model::LowerCase(name), L"dovani")) return true;
        empty = false;
    }
    // Foreign names alone give false; no names at all give true, so an empty leftover folder gets
    // reused.
    return empty;
}

std::optional<std::wstring> TryNumberedFolder(model::SetupContext& ctx,
                                              const std::wstring& folder) {
    auto& files = ctx.os.files;
    if (files.DirectoryExists(folder)) {
        // A folder holding another program's files is left untouched, and the next number is
        // tried.
        if (!IsReusable(files, folder)) return std::nullopt;
        toolkit::DeleteFolder(ctx, folder, toolkit::FolderPart::Contents);
        return folder;
    }
    if (toolkit::CreateFolder(ctx, folder, L"")) return folder;
    return std::nullopt;
}

// Only a folder that did not exist before and that this run made.
std::optional<std::wstring> CreateOwnFolder(model::SetupContext& ctx, const std::wstring& temp) {
    for (int n = 0; n < kNumberedFolders; ++n) {
        const std::wstring folder = Numbered(temp, kOwnPrefix, n);
        // A plain file of that name blocks the number just as a folder would.
        if (ctx.os.files.DirectoryExists(folder) || ctx.os.files.FileExists(folder)) continue;
        if (ctx.os.files.CreateDirectories(folder)) return folder;
    }
    return std::nullopt;
}

}  // namespace

std::wstring TempFolder(platform::Platform& os) {
    const std::wstring temp = os.system.TempDirectory();
    if (temp.empty()) return kFallbackTemp;
    return model::IncludeBackslash(temp);
}

void CleanTempFolders(model::SetupContext& ctx) {
    const std::wstring temp = TempFolder(ctx.os);
    ctx.state.SourceFolder = temp;
    const std::wstring own = ctx.os.system.ModulePath();
    // The comparison ignores case. Running from "...\Temp\7ZipSfx.003\setup.exe" means the package
    // is already unpacked there, so that folder is used and no numbered folder is touched.
    if (model::Contains(model::LowerCase(own), model::LowerCase(temp + kPackagePrefix))) {
        ctx.state.SourceFolder = model::ExtractFilePath(own);
        return;
    }
    for (int n = 0; n < kNumberedFolders; ++n) {
        if (auto folder = TryNumberedFolder(ctx, Numbered(temp, kPackagePrefix, n))) {
            ctx.state.SourceFolder = *folder;
            return;
        }
    }
    // When no folder could be made, SourceFolder keeps the temporary folder set above.
    if (auto folder = CreateOwnFolder(ctx, temp)) ctx.state.SourceFolder = *folder;
}

bool MayDeleteWorkingFolder(model::SetupContext& ctx) {
    const std::wstring& folder = ctx.state.SourceFolder;
    return !folder.empty() &&
           !model::EqualsNoCase(model::IncludeBackslash(folder), TempFolder(ctx.os));
}

}  // namespace dovani::core
