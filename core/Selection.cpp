/*
 * Keeps the window's controls consistent after each click. It decides which lists, the folder
 * field and the install button are enabled, sets the label colours, and applies two refusals that
 * reset a list row with an error message. CheckBoxClick runs these in a fixed order: enabling
 * comes first, so RefuseOldEngine sees whether the engine list is enabled. A label click toggles
 * its box only while the box is enabled, and the folder browser fills the field only when a folder
 * was chosen.
 */
#include "core/Selection.h"

#include <algorithm>
#include <array>

#include "core/SetupConst.h"
#include "model/ComponentBoxes.h"
#include "model/Messages.h"
#include "model/Text.h"

namespace dovani::core {

using model::ControlId;
using enum model::ControlId;
using model::IsSelected;

namespace {

const wchar_t* const kEngineRefused =
    L"%s은(는)\rWindows Vista, Windows 7 이상에는 설치할 수 없습니다.";
const wchar_t* const kVanWithoutSecurityModule = L"%s 밴은 보안모듈을 지원하지 않습니다.";
const wchar_t* const kVanSoftForumOnly = L"%s 밴은 소프트포럼 보안모듈만 지원합니다.";

struct BoxAndLabel {
    ControlId box;
    ControlId label;
};

// Used both for the label colours and to find the box behind a clicked label.
constexpr std::array<BoxAndLabel, 5> kComponents = {{
    {ProgramBackCheckBox, ProgramBackLabel},
    {ProgramPosCheckBox, ProgramPosLabel},
    {VANModuleCheckBox, VANModuleLabel},
    {SQLEngineCheckBox, SQLEngineLabel},
    {SQLDBFileCheckBox, SQLDBFileLabel},
}};

// Security-module rows a payment network allows (rows of the VAN table).
bool RefusesEverySecurityModule(int van) {
    // VAN rows 2 and 9 accept only module row 0.
    return van == 2 || van == 9;
}
// VAN rows 1, 3 and 6 accept module rows 0 and 1.
bool AllowsOnlySoftForum(int van) {
    return van == 1 || van == 3 || van == 6;
}

void UpdateEnabling(model::WindowModel& w) {
    w.SetEnabled(VANModuleComboBox, IsSelected(w, VANModuleCheckBox));
    // The module list copies the VAN list's enabled state, so it must be set after it.
    w.SetEnabled(VANSecurityModuleComboBox, w[VANModuleComboBox].enabled);
    w.SetEnabled(SQLEngineComboBox, IsSelected(w, SQLEngineCheckBox));

    w.SetEnabled(SetupFolderEdit, model::NeedsFolder(w));

    const int engine = w[SQLEngineComboBox].itemIndex;
    // Only engine rows 0 to 2 count as work; a ticked engine box with row -1 or above 2 does not
    // enable the button.
    const bool hasWork =
        IsSelected(w, ProgramBackCheckBox) || IsSelected(w, ProgramPosCheckBox) ||
        (IsSelected(w, VANModuleCheckBox) && w[VANModuleComboBox].itemIndex >= 0) ||
        (IsSelected(w, SQLEngineCheckBox) && engine >= 0 && engine <= 2) ||
        IsSelected(w, SQLDBFileCheckBox);
    w.SetEnabled(SetupButton, hasWork);
}

void UpdateLabelColours(model::WindowModel& w) {
    for (const auto& c : kComponents) {
        w.SetTextColour(c.label,
                        w[c.box].checked ? model::TickedLabelColour : model::ClearedLabelColour);
    }
}

// SQL Server 2000 does not run on Windows Vista and later.
void RefuseOldEngine(model::SetupContext& ctx, ControlId sender) {
    auto& w = ctx.window;
    if (sender != SQLEngineComboBox || !w[SQLEngineComboBox].enabled) return;
    // Example: on major version 6 with row 2 chosen, the error is shown and the row goes back to
    // 0.
    if (ctx.state.WindowsMajorVersion <= 5 || w[SQLEngineComboBox].itemIndex != 2) return;
    ctx.messages.ShowError(model::Format(kEngineRefused, {SQLEngineNames[2]}));
    w.SetItemIndex(SQLEngineComboBox, 0);
}

// Some payment networks work with no card-reader security module, or only with SoftForum's.
void EnforceSecurityModule(model::SetupContext& ctx) {
    auto& w = ctx.window;
    const int van = w[VANModuleComboBox].itemIndex;
    const int module = w[VANSecurityModuleComboBox].itemIndex;
    // Example: VAN row 2 with module row 1 shows the error and resets the module to 0; the return
    // skips the second rule.
    if (RefusesEverySecurityModule(van) && module > 0) {
        ctx.messages.ShowError(
            model::Format(kVanWithoutSecurityModule, {model::SelectedText(w, VANModuleComboBox)}));
        w.SetItemIndex(VANSecurityModuleComboBox, 0);
        return;
    }
    if (AllowsOnlySoftForum(van) && module > 1) {
        ctx.messages.ShowError(
            model::Format(kVanSoftForumOnly, {model::SelectedText(w, VANModuleComboBox)}));
        w.SetItemIndex(VANSecurityModuleComboBox, 1);
    }
}

}  // namespace

void CheckBoxClick(model::SetupContext& ctx, ControlId sender) {
    UpdateEnabling(ctx.window);
    UpdateLabelColours(ctx.window);
    RefuseOldEngine(ctx, sender);
    EnforceSecurityModule(ctx);
}

void CheckBoxLabelClick(model::SetupContext& ctx, ControlId label) {
    const auto it = std::find_if(kComponents.begin(), kComponents.end(),
                                 [label](const BoxAndLabel& c) { return c.label == label; });
    // An unknown label, or a label whose box is disabled, changes nothing.
    if (it == kComponents.end() || !ctx.window[it->box].enabled) return;
    ctx.window.SetChecked(it->box, !ctx.window[it->box].checked);
}

void SetupFolderButtonClick(model::SetupContext& ctx) {
    std::wstring folder;
    if (BrowseForFolder(ctx, folder)) ctx.window.SetCaption(SetupFolderEdit, folder);
}

bool BrowseForFolder(model::SetupContext& ctx, std::wstring& folder) {
    const auto chosen = ctx.os.dialogs.BrowseForFolder(model::SetupCaption(), L"");
    // A cancelled browse yields an empty folder and false, so the field keeps its text.
    folder = chosen.value_or(L"");
    return chosen.has_value();
}

}  // namespace dovani::core
