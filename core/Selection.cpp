#include "core/Selection.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/SetupConst.h"
#include "model/Messages.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"

namespace dovani::core {

using model::ControlId;
using enum model::ControlId;

namespace {

using platform::RootKey;

const wchar_t* const kEngineRefused =
    L"%s은(는)\rWindows Vista, Windows 7 이상에는 설치할 수 없습니다.";
const wchar_t* const kVanWithoutSecurityModule = L"%s 밴은 보안모듈을 지원하지 않습니다.";
const wchar_t* const kVanSoftForumOnly = L"%s 밴은 소프트포럼 보안모듈만 지원합니다.";

const wchar_t* const kSoftXpandKey = L"SOFTWARE\\miniframe\\SoftXpand";
const wchar_t* const kSoftXpandHostKey = L"SOFTWARE\\miniframe\\SoftXpand\\Host";
const wchar_t* const kVanListFile = L"VANList.ini";

const model::Colour kTickedLabel = model::Colour::System(model::ColorInfoBk);
const model::Colour kClearedLabel = model::Colour::Rgb(238, 238, 238);

struct BoxAndLabel {
    ControlId box;
    ControlId label;
};

constexpr std::array<BoxAndLabel, 5> kComponents = {{
    {ProgramBackCheckBox, ProgramBackLabel},
    {ProgramPosCheckBox, ProgramPosLabel},
    {VANModuleCheckBox, VANModuleLabel},
    {SQLEngineCheckBox, SQLEngineLabel},
    {SQLDBFileCheckBox, SQLDBFileLabel},
}};

// Security-module rows a payment network allows (rows of the VAN table).
bool RefusesEverySecurityModule(int van) {
    return van == 2 || van == 9;
}
bool AllowsOnlySoftForum(int van) {
    return van == 1 || van == 3 || van == 6;
}

std::wstring CurrentText(const model::WindowModel& window, ControlId list) {
    const auto& c = window[list];
    if (c.itemIndex < 0 || c.itemIndex >= static_cast<int>(c.items.size())) return {};
    return c.items[static_cast<std::size_t>(c.itemIndex)];
}

void UpdateEnabling(model::WindowModel& w) {
    w.SetEnabled(VANModuleComboBox, IsSelected(w, VANModuleCheckBox));
    w.SetEnabled(VANSecurityModuleComboBox, w[VANModuleComboBox].enabled);
    w.SetEnabled(SQLEngineComboBox, IsSelected(w, SQLEngineCheckBox));

    const bool needsFolder = IsSelected(w, ProgramBackCheckBox) ||
                             IsSelected(w, ProgramPosCheckBox) ||
                             IsSelected(w, VANModuleCheckBox) || IsSelected(w, SQLDBFileCheckBox);
    w.SetEnabled(SetupFolderEdit, needsFolder);

    const int engine = w[SQLEngineComboBox].itemIndex;
    const bool hasWork =
        IsSelected(w, ProgramBackCheckBox) || IsSelected(w, ProgramPosCheckBox) ||
        (IsSelected(w, VANModuleCheckBox) && w[VANModuleComboBox].itemIndex >= 0) ||
        (IsSelected(w, SQLEngineCheckBox) && engine >= 0 && engine <= 2) ||
        IsSelected(w, SQLDBFileCheckBox);
    w.SetEnabled(SetupButton, hasWork);
}

void UpdateLabelColours(model::WindowModel& w) {
    for (const auto& c : kComponents) {
        w.SetTextColour(c.label, w[c.box].checked ? kTickedLabel : kClearedLabel);
    }
}

// SQL Server 2000 does not run on Windows Vista and later.
void RefuseOldEngine(model::SetupContext& ctx, ControlId sender) {
    auto& w = ctx.window;
    if (sender != SQLEngineComboBox || !w[SQLEngineComboBox].enabled) return;
    if (ctx.state.WindowsMajorVersion <= 5 || w[SQLEngineComboBox].itemIndex != 2) return;
    ctx.messages.ShowError(model::Format(kEngineRefused, {SQLEngineNames[2]}));
    w.SetItemIndex(SQLEngineComboBox, 0);
}

// Some payment networks work with no card-reader security module, or only with SoftForum's.
void EnforceSecurityModule(model::SetupContext& ctx) {
    auto& w = ctx.window;
    const int van = w[VANModuleComboBox].itemIndex;
    const int module = w[VANSecurityModuleComboBox].itemIndex;
    if (RefusesEverySecurityModule(van) && module > 0) {
        ctx.messages.ShowError(
            model::Format(kVanWithoutSecurityModule, {CurrentText(w, VANModuleComboBox)}));
        w.SetItemIndex(VANSecurityModuleComboBox, 0);
        return;
    }
    if (AllowsOnlySoftForum(van) && module > 1) {
        ctx.messages.ShowError(
            model::Format(kVanSoftForumOnly, {CurrentText(w, VANModuleComboBox)}));
        w.SetItemIndex(VANSecurityModuleComboBox, 1);
    }
}

std::wstring Trim(const std::wstring& text) {
    auto blank = [](wchar_t ch) { return ch <= L' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::wstring(first, last) : std::wstring{};
}

std::wstring FirstLine(const std::wstring& text) {
    return text.substr(0, text.find_first_of(L"\r\n"));
}

// The earlier installation wrote the network's name in brackets on the first line.
void ShowEarlierVan(model::SetupContext& ctx, const std::wstring& folder) {
    const std::wstring file = folder + kVanListFile;
    if (!ctx.os.files.FileExists(file)) return;
    const auto bytes = ctx.os.files.ReadBytes(file);
    if (!bytes) return;
    const std::wstring line = FirstLine(ctx.os.system.FromSystemCodePage(*bytes));
    if (line.empty() || line.front() != L'[') return;
    std::wstring name = line.substr(1);
    std::erase(name, L']');
    if (name.empty()) return;
    const auto& rows = ctx.window[VANModuleComboBox].items;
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

bool IsSelected(const model::WindowModel& window, ControlId box) {
    return window[box].enabled && window[box].checked;
}

void CheckBoxClick(model::SetupContext& ctx, ControlId sender) {
    UpdateEnabling(ctx.window);
    UpdateLabelColours(ctx.window);
    RefuseOldEngine(ctx, sender);
    EnforceSecurityModule(ctx);
}

void CheckBoxLabelClick(model::SetupContext& ctx, ControlId label) {
    const auto it = std::find_if(kComponents.begin(), kComponents.end(),
                                 [label](const BoxAndLabel& c) { return c.label == label; });
    if (it == kComponents.end() || !ctx.window[it->box].enabled) return;
    ctx.window.SetChecked(it->box, !ctx.window[it->box].checked);
}

void SetupFolderButtonClick(model::SetupContext& ctx) {
    std::wstring folder;
    if (BrowseForFolder(ctx, folder)) ctx.window.SetCaption(SetupFolderEdit, folder);
}

bool BrowseForFolder(model::SetupContext& ctx, std::wstring& folder) {
    const auto chosen = ctx.os.dialogs.BrowseForFolder(model::SetupCaption(), L"");
    folder = chosen.value_or(L"");
    return chosen.has_value();
}

void FindInstalledFolder(model::SetupContext& ctx) {
    auto& w = ctx.window;
    std::wstring folder;
    if (ctx.os.registry.KeyExists(RootKey::LocalMachine, model::ProductRegistryKey)) {
        folder =
            ctx.os.registry.ReadString(RootKey::LocalMachine, model::ProductRegistryKey, L"path")
                .value_or(L"");
    }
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
    const auto pieces = SplitText(command, L'/');
    const std::wstring program = pieces.empty() ? std::wstring{} : Trim(pieces.front());
    if (program.empty()) return {};
    const std::wstring folder = model::IncludeBackslash(model::ExtractFilePath(program + L".exe"));
    if (folder.empty() || !ctx.os.files.DirectoryExists(folder)) return {};
    return folder;
}

std::vector<std::wstring> SplitText(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace dovani::core
