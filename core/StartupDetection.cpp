/*
 * Works out, from the registry and the disk, where the suite and the SoftXpand host already live.
 * FindInstalledFolder takes the product key's path value, or else a default folder. It writes the
 * result into the folder edit and remembers it as an earlier installation's folder only when there
 * is proof of one. It then preselects the payment network named in that folder's list file.
 * GetSoftXpandFolder follows the host's warden start command to the folder of its program.
 */
#include "core/StartupDetection.h"

#include <algorithm>

#include "core/SetupConst.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"

namespace dovani::core {

using enum model::ControlId;

namespace {

using platform::RootKey;

// The parent key holds the LaunchOnWardenStarted switch, and the Host subkey holds the
// OnWardenStarted command list.
const wchar_t* const kSoftXpandKey = L"SOFTWARE\\miniframe\\SoftXpand";
const wchar_t* const kSoftXpandHostKey = L"SOFTWARE\\miniframe\\SoftXpand\\Host";

// The earlier installation wrote the network's name in brackets on the first line.
void ShowEarlierVan(model::SetupContext& ctx, const std::wstring& folder) {
    const std::wstring file = folder + model::VanListFile;
    if (!ctx.os.files.FileExists(file)) return;
    const auto bytes = ctx.os.files.ReadBytes(file);
    if (!bytes) return;
    const std::wstring line = model::FirstLine(ctx.os.system.FromSystemCodePage(*bytes));
    if (line.empty() || line.front() != L'[') return;
    // Every ']' is removed, wherever it stands, so "[Name]" gives "Name" and the combo rows are
    // matched on the bare name.
    std::wstring name = line.substr(1);
    std::erase(name, L']');
    if (name.empty()) return;
    const auto& rows = ctx.window[VANModuleComboBox].items;
    // The first row whose text contains the name gets selected; with no match, the current
    // selection is left as it is.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::wstring& text) {
        return model::Contains(text, name);
    });
    if (row != rows.end())
        ctx.window.SetItemIndex(VANModuleComboBox, static_cast<int>(row - rows.begin()));
}

std::wstring DefaultFolder(model::SetupContext& ctx) {
    std::wstring base = ctx.os.files.GetDriveType(L"D:\\") == platform::DriveType::Fixed
                            ? L"D:\\"
                            : model::IncludeBackslash(ctx.os.system.ProgramFilesDirectory());
    // Example: a fixed D: gives "D:\DovaniPOS\DovoRAR\".
    return base.empty() ? std::wstring{} : base + L"DovaniPOS" + L"\\DovoRAR\\";
}

bool ProgramFilesStandIn(model::SetupContext& ctx, const std::wstring& folder) {
    return ctx.os.files.FileExists(folder + BackOfficePrograms[0].fileName) ||
           ctx.os.files.FileExists(folder + PosPrograms[0].fileName);
}

// A key without a readable integer does not switch the warden start off.
bool WardenLaunchSwitchedOff(platform::Registry& registry) {
    if (!registry.KeyExists(RootKey::LocalMachine, kSoftXpandKey)) return false;
    const auto value =
        registry.ReadDword(RootKey::LocalMachine, kSoftXpandKey, L"LaunchOnWardenStarted");
    return value && *value == 0;
}

std::wstring WardenCommand(platform::Registry& registry) {
    std::wstring command;
    // Any other value type, a missing value included, gives an empty command, which ends the
    // folder lookup.
    if (registry.GetValueType(RootKey::LocalMachine, kSoftXpandHostKey, L"OnWardenStarted") !=
        platform::ValueType::MultiString) {
        return command;
    }
    const auto strings =
        registry.ReadMultiString(RootKey::LocalMachine, kSoftXpandHostKey, L"OnWardenStarted");
    if (strings) {
        for (const auto& s : *strings) command = s;  // the last one wins
    }
    return command;
}

}  // namespace

void FindInstalledFolder(model::SetupContext& ctx) {
    auto& w = ctx.window;
    std::wstring folder;
    if (ctx.os.registry.KeyExists(RootKey::LocalMachine, model::ProductRegistryKey)) {
        folder =
            ctx.os.registry.ReadString(RootKey::LocalMachine, model::ProductRegistryKey, L"path")
                .value_or(L"");
    }
    // This is taken before the default fills an empty path, because only a registry path proves an
    // earlier installation.
    const bool fromRegistry = !folder.empty();
    if (folder.empty()) folder = DefaultFolder(ctx);
    folder = model::IncludeBackslash(folder);
    w.SetCaption(SetupFolderEdit, folder);
    // Only an earlier installation makes a later change of folder worth a question.
    if (fromRegistry || ProgramFilesStandIn(ctx, folder)) ctx.state.ProgramInstalledFolder = folder;
    ShowEarlierVan(ctx, folder);
}

std::wstring GetSoftXpandFolder(model::SetupContext& ctx) {
    if (WardenLaunchSwitchedOff(ctx.os.registry)) return {};
    const std::wstring command = WardenCommand(ctx.os.registry);
    if (command.empty()) return {};
    // Everything from the first '/' on is treated as switches. Example: "C:\Host\warden /auto"
    // trims to "C:\Host\warden", and the extracted path is "C:\Host\".
    const auto pieces = model::SplitText(command, L'/');
    const std::wstring program = pieces.empty() ? std::wstring{} : model::Trim(pieces.front());
    if (program.empty()) return {};
    const std::wstring folder = model::IncludeBackslash(model::ExtractFilePath(program + L".exe"));
    // A command without a path, or one whose folder no longer exists, gives empty, just as an
    // absent SoftXpand does.
    if (folder.empty() || !ctx.os.files.DirectoryExists(folder)) return {};
    return folder;
}

}  // namespace dovani::core
