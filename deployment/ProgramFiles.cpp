/*
 * Installs the program files in three phases that must run in this order. First the manifest is
 * fetched and read. Next every listed name is checked and every file is downloaded into
 * SourceFolder. Only then are the DLL and Download folders created and each file copied to the
 * folder its keyword names. Any failure reports one error and stops the run, while files copied
 * before it stay in place; InstallProgramFiles wraps all this in BoxesOutcome, which sets the
 * program boxes' final state.
 */
#include "deployment/ProgramFiles.h"

#include "model/ComponentBoxes.h"
#include "model/ControlIds.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "toolkit/ComRegistration.h"
#include "toolkit/FileIndex.h"
#include "toolkit/FilePlacement.h"

namespace dovani::deployment {

namespace {

using model::ProgramBackCheckBox;
using model::ProgramPosCheckBox;

const wchar_t* const kManifestName = L"DovaniSetup.ini";
const wchar_t* const kDefaultKeyword = L"APP";
const wchar_t* const kCopying = L"%s 복사 중...";
const wchar_t* const kCopyFailed = L"%s(%s) 파일을 복사하지 못했습니다.\r";

// Always false, so callers can report and return in one statement.
bool DownloadFailed(model::SetupContext& ctx, const std::wstring& fileName) {
    ctx.messages.ShowError(toolkit::DownloadFailedText(model::ProductDisplayName, fileName));
    return false;
}

bool FetchManifest(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    const bool fetched = toolkit::DownloadSetupFiles(ctx, server, model::ProductDisplayName,
                                                     kManifestName, toolkit::DateCheck::Off, L"");
    // A reported success is not enough: the manifest must also exist in SourceFolder, because it
    // is read from there.
    if (fetched && ctx.os.files.FileExists(ctx.state.SourceFolder + kManifestName)) return true;
    return DownloadFailed(ctx, kManifestName);
}

// Every listed name must stay a bare file name: it lands in SourceFolder and in a destination
// folder, and must not reach beyond either.
bool RefuseUnsafeNames(model::SetupContext& ctx, const std::vector<ManifestEntry>& entries) {
    // Runs before any download, so no listed name is joined into a path before it passes; the
    // first unsafe name is the one reported.
    for (const auto& entry : entries) {
        if (!toolkit::IsBareFileName(entry.fileName)) return DownloadFailed(ctx, entry.fileName);
    }
    return true;
}

bool FetchListedFiles(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                      const std::vector<ManifestEntry>& entries) {
    std::vector<std::wstring> names;
    for (const auto& entry : entries) names.push_back(entry.fileName);
    const auto results =
        toolkit::DownloadFiles(ctx, server, L"", names, toolkit::DateCheck::On, L"");
    // An empty result always fails, so a manifest that lists no files for the chosen sections ends
    // the install with an error naming no file.
    if (results.empty() || results.size() != names.size()) return DownloadFailed(ctx, L"");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!results[i]) return DownloadFailed(ctx, names[i]);
    }
    return true;
}

bool CreateProgramFolders(model::SetupContext& ctx, const std::wstring& setupFolder) {
    // setupFolder is joined without a separator, so it must end in a backslash; these folders must
    // exist before a DLL or Download entry is copied.
    return toolkit::CreateFolder(ctx, setupFolder + L"DLL", model::ProductDisplayName) &&
           toolkit::CreateFolder(ctx, setupFolder + L"Download", model::ProductDisplayName);
}

bool PlaceFile(model::SetupContext& ctx, const std::wstring& setupFolder,
               const ManifestEntry& entry) {
    const std::wstring target =
        DestinationFolder(ctx.state, setupFolder, entry.keyword) + entry.fileName;
    ctx.messages.ShowProgress(model::Format(kCopying, {model::ProductDisplayName}));
    if (!toolkit::CopySetupFile(ctx, ctx.state.SourceFolder + entry.fileName, target)) {
        // The code is read right after the failed copy, before showing a message could change it.
        const auto code = ctx.os.system.LastError();
        ctx.messages.ShowError(
            model::Format(kCopyFailed, {model::ProductDisplayName, entry.fileName}) +
            ctx.os.system.SystemMessage(code));
        return false;
    }
    // Looks for .ocx anywhere in the lower-cased name: Grid.OCX is registered, and so is
    // grid.ocx.old.
    if (model::Contains(model::LowerCase(entry.fileName), L".ocx")) {
        toolkit::RegisterComLibrary(ctx, target);
    }
    return true;
}

bool PlaceProgramFiles(model::SetupContext& ctx, const toolkit::UpdateServer& server, bool pos,
                       bool back) {
    if (!FetchManifest(ctx, server)) return false;
    const auto entries =
        ReadSetupManifest(ctx.os.profiles, ctx.state.SourceFolder + kManifestName, pos, back);
    if (!RefuseUnsafeNames(ctx, entries) || !FetchListedFiles(ctx, server, entries)) return false;
    const std::wstring setupFolder = ctx.window[model::SetupFolderEdit].caption;
    if (!CreateProgramFolders(ctx, setupFolder)) return false;
    // Files are placed in manifest order, and a file listed twice is copied twice.
    for (const auto& entry : entries) {
        if (!PlaceFile(ctx, setupFolder, entry)) return false;
    }
    return true;
}

}  // namespace

std::vector<ManifestEntry> ReadSetupManifest(platform::ProfileFiles& profiles,
                                             const std::wstring& manifest, bool pos, bool back) {
    std::vector<ManifestEntry> entries;
    const auto readSection = [&](const wchar_t* section) {
        for (const auto& name : profiles.ReadKeyNames(manifest, section)) {
            // Each key name is a file and its value is the destination keyword, read with APP as
            // the fallback; any keyword DestinationFolder does not know, APP included, means the
            // setup folder.
            entries.push_back(
                {name, profiles.ReadString(manifest, section, name, kDefaultKeyword)});
        }
    };
    if (pos) readSection(L"POS");
    if (back) readSection(L"BACK");
    // COMMON is read once, whichever programs are chosen, and after the program sections.
    if (pos || back) readSection(L"COMMON");
    return entries;
}

std::wstring DestinationFolder(const model::SetupState& state, const std::wstring& setupFolder,
                               const std::wstring& keyword) {
    // Keywords compare without letter case: dll and DLL both give the setup folder plus DLL\, and
    // any other keyword gives the setup folder itself.
    if (model::EqualsNoCase(keyword, L"WIN")) return state.WindowsFolder;
    if (model::EqualsNoCase(keyword, L"SYS")) return state.SystemFolder;
    if (model::EqualsNoCase(keyword, L"DLL")) return setupFolder + L"DLL\\";
    if (model::EqualsNoCase(keyword, L"Download")) return setupFolder + L"Download\\";
    return setupFolder;
}

bool InstallProgramFiles(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    // The program boxes that were selected end up present after success and cleared otherwise,
    // also when a registration error passes through.
    model::BoxesOutcome boxes(ctx.window, {ProgramPosCheckBox, ProgramBackCheckBox});
    // With neither program box selected there is nothing to do, and the step succeeds.
    if (!boxes.AnyWasSelected()) return true;
    const bool pos = boxes.WasSelected(ProgramPosCheckBox);
    const bool back = boxes.WasSelected(ProgramBackCheckBox);
    if (!PlaceProgramFiles(ctx, server, pos, back)) return false;
    // Reached only after every file was placed; an early return leaves the boxes for BoxesOutcome
    // to clear.
    boxes.Succeeded();
    return true;
}

}  // namespace dovani::deployment
