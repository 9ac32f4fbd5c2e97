/*
 * Saves the user's selection and folder before a restart and reads them back afterwards, so the
 * installation can continue by itself. The selection travels as a nine-character text:
 * SetupOptionText writes it from the window model, IsSetupOptionText checks its form, and
 * ApplySetupOption ticks the boxes from it. SaveSetupState with true writes the product-key values
 * and the RunOnce entry before RestartWindows runs. LoadSetupState consumes the product-key values
 * on the next start.
 */
#include "core/RestartResume.h"

#include "core/SetupConst.h"
#include "model/ComponentBoxes.h"
#include "model/ControlIds.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/RegistryWrites.h"

namespace dovani::core {

using model::ControlId;
using enum model::ControlId;

namespace {

using model::ApplicationTitle;
using model::IsSelected;
using model::ProductRegistryKey;
using platform::RootKey;

const wchar_t* const kLayersKey =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
const wchar_t* const kXpLayer = L"WINXPSP2";
const wchar_t* const kSetupOption = L"SetupOption";
const wchar_t* const kSetupFolder = L"SetupFolder";
const wchar_t* const kRestartNotice =
    L"지금 'Microsoft Windows'를 재시작 해야합니다.\r열려있는 모든 프로그램을 닫고 '확인'을 눌러 "
    L"주십시오.";
const wchar_t* const kSoftXpandStopper = L"MfStopper.exe";
// Three program and VAN flags, two VAN digits, one module digit, the engine flag and digit, and
// the database flag: 1+1+1+2+1+1+1+1 = 9.
constexpr std::size_t kOptionLength = 9;
constexpr int kVanRows = static_cast<int>(VANNames.size());
constexpr int kModuleRows = static_cast<int>(VANSecurityModuleNames.size());
constexpr int kEngineRows = static_cast<int>(SQLEngineNames.size());
constexpr std::uint32_t kPlatformNt = 2;

std::wstring Flag(bool on) {
    return on ? L"1" : L"0";
}

// A row as `width` digits; the row of a box that is not selected is left blank.
std::wstring Row(const model::WindowModel& w, ControlId list, bool selected, std::size_t width) {
    if (!selected) return std::wstring(width, L' ');
    std::wstring digits = std::to_wstring(w[list].itemIndex);
    // Zero-padded to the width, so VAN row 7 becomes "07".
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    return digits;
}

// An unattended run goes on unattended after the restart, with its selection from the record.
std::wstring RunOnceCommand(model::SetupContext& ctx) {
    const std::wstring& package = ctx.state.SevenZipSetupFile;
    // The path is quoted so a folder with spaces survives; the package path wins over the
    // installer's own module path when one is known.
    const std::wstring command =
        L"\"" + (package.empty() ? ctx.os.system.ModulePath() : package) + L"\"";
    return ctx.state.Unattended ? command + L" /SILENT" : command;
}

void RecordRunOnce(model::SetupContext& ctx, bool record) {
    // The RunOnce key is never created here; if it is missing, nothing is written or deleted.
    if (!ctx.os.registry.KeyExists(RootKey::LocalMachine, model::RunOnceRegistryKey)) return;
    if (record) {
        toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, model::RunOnceRegistryKey,
                                     ApplicationTitle, RunOnceCommand(ctx));
    } else {
        toolkit::DeleteRegistryValue(ctx, RootKey::LocalMachine, model::RunOnceRegistryKey,
                                     ApplicationTitle);
    }
}

void RecordSelection(model::SetupContext& ctx, bool record) {
    // If the product key cannot be created, neither value is written or deleted.
    if (!toolkit::CreateRegistryKey(ctx, RootKey::LocalMachine, ProductRegistryKey)) return;
    if (record) {
        toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, ProductRegistryKey, kSetupOption,
                                     SetupOptionText(ctx.window));
        toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, ProductRegistryKey, kSetupFolder,
                                     ctx.window[SetupFolderEdit].caption);
    } else {
        toolkit::DeleteRegistryValue(ctx, RootKey::LocalMachine, ProductRegistryKey, kSetupOption);
        toolkit::DeleteRegistryValue(ctx, RootKey::LocalMachine, ProductRegistryKey, kSetupFolder);
    }
}

// A blank stands for the given row; anything else is read as a number, and a row the list does
// not have selects nothing.
int RowOf(const std::wstring& text, int blankRow) {
    // Example: "  " for the VAN row gives -1 (nothing selected), and " " for the module or engine
    // row gives 0.
    return text.find_first_not_of(L' ') == std::wstring::npos ? blankRow
                                                              : model::ParseInteger(text);
}

bool IsFlag(wchar_t c) {
    return c == L'0' || c == L'1';
}

bool IsRow(const std::wstring& digits, int rows) {
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return false;
    }
    // Every character must be a digit before the value is compared with the table's row count.
    return model::ParseInteger(digits) < rows;
}

bool IsBlank(const std::wstring& text) {
    return text.find_first_not_of(L' ') == std::wstring::npos;
}

}  // namespace

void ApplySetupOption(model::WindowModel& w, const std::wstring& option) {
    // Reads fixed positions without a length check; LoadSetupState passes only texts of at least
    // nine characters.
    w.SetChecked(ProgramBackCheckBox, option[0] == L'1');
    w.SetChecked(ProgramPosCheckBox, option[1] == L'1');
    w.SetChecked(VANModuleCheckBox, option[2] == L'1');
    w.SetItemIndex(VANModuleComboBox, RowOf(option.substr(3, 2), -1));
    w.SetItemIndex(VANSecurityModuleComboBox, RowOf(option.substr(5, 1), 0));
    w.SetChecked(SQLEngineCheckBox, option[6] == L'1');
    w.SetItemIndex(SQLEngineComboBox, RowOf(option.substr(7, 1), 0));
    w.SetChecked(SQLDBFileCheckBox, option[8] == L'1');
}

namespace {

void RequestRestart(model::SetupContext& ctx) {
    const auto version = ctx.os.system.GetVersionEx();
    // platformId 2 is the NT family, which needs the shutdown privilege before Reboot; without
    // version information the privilege step is skipped, but Reboot is still called.
    if (version && version->platformId == kPlatformNt) ctx.os.power.EnableShutdownPrivilege();
    ctx.os.power.Reboot();
}

}  // namespace

// Example: back ticked, pos not, VAN row 7 with module 1, engine row 0, database ticked gives
// "101071101"; with VAN and engine unticked, blanks fill their rows, as in "100   0 1".
std::wstring SetupOptionText(const model::WindowModel& w) {
    const bool van = IsSelected(w, VANModuleCheckBox);
    const bool engine = IsSelected(w, SQLEngineCheckBox);
    return Flag(IsSelected(w, ProgramBackCheckBox)) + Flag(IsSelected(w, ProgramPosCheckBox)) +
           Flag(van) + Row(w, VANModuleComboBox, van, 2) +
           Row(w, VANSecurityModuleComboBox, van, 1) + Flag(engine) +
           Row(w, SQLEngineComboBox, engine, 1) + Flag(IsSelected(w, SQLDBFileCheckBox));
}

bool IsSetupOptionText(const std::wstring& o) {
    if (o.size() != kOptionLength) return false;
    if (!IsFlag(o[0]) || !IsFlag(o[1]) || !IsFlag(o[2]) || !IsFlag(o[6]) || !IsFlag(o[8])) {
        return false;
    }
    const bool van = o[2] == L'1';
    const bool engine = o[6] == L'1';
    const bool vanRows = van ? IsRow(o.substr(3, 2), kVanRows) && IsRow(o.substr(5, 1), kModuleRows)
                             : IsBlank(o.substr(3, 3));
    const bool engineRow = engine ? IsRow(o.substr(7, 1), kEngineRows) : IsBlank(o.substr(7, 1));
    return vanRows && engineRow;
}

bool HasSavedSetupState(model::SetupContext& ctx) {
    const auto option =
        ctx.os.registry.ReadString(RootKey::LocalMachine, ProductRegistryKey, kSetupOption);
    // Only the length is checked here, not the form.
    return option && option->size() >= kOptionLength;
}

void SaveSetupState(model::SetupContext& ctx, bool record) {
    RecordRunOnce(ctx, record);
    RecordSelection(ctx, record);
}

bool LoadSetupState(model::SetupContext& ctx) {
    auto& registry = ctx.os.registry;
    if (!toolkit::CreateRegistryKey(ctx, RootKey::LocalMachine, ProductRegistryKey)) return false;
    const std::wstring option =
        registry.ReadString(RootKey::LocalMachine, ProductRegistryKey, kSetupOption).value_or(L"");
    // Restoring depends on the length alone; a text of nine or more characters is applied without
    // IsSetupOptionText.
    const bool restored = option.size() >= kOptionLength;
    if (restored) ApplySetupOption(ctx.window, option);
    const std::wstring folder =
        registry.ReadString(RootKey::LocalMachine, ProductRegistryKey, kSetupFolder).value_or(L"");
    if (!folder.empty()) ctx.window.SetCaption(SetupFolderEdit, folder);
    // Both values are deleted whatever was read, so a later start does not restore the same
    // selection again.
    toolkit::DeleteRegistryValue(ctx, RootKey::LocalMachine, ProductRegistryKey, kSetupOption);
    toolkit::DeleteRegistryValue(ctx, RootKey::LocalMachine, ProductRegistryKey, kSetupFolder);
    return restored;
}

void RestartWindows(model::SetupContext& ctx) {
    ctx.messages.ShowInformation(kRestartNotice);
    ctx.Log(L"Windows 재시작을 요청합니다.");
    // Setting restartStarted makes ExitCodeFor return RestartStarted (1641) for this run.
    if (ctx.log != nullptr) ctx.log->Record().restartStarted = true;
    // With a SoftXpand folder, its stopper is run with /R and waited for, and the installer's own
    // reboot request is skipped.
    if (!ctx.state.SoftXpandFolder.empty()) {
        toolkit::ExecuteAndWait(ctx, ctx.state.SoftXpandFolder + kSoftXpandStopper, L"/R", L"",
                                toolkit::ProgramWindow::Hidden, toolkit::WaitFor::End);
        return;
    }
    RequestRestart(ctx);
}

void SetCompatibilityMode(model::SetupContext& ctx) {
    // Major version 5 and below (Windows XP and earlier) keep no compatibility layer.
    if (ctx.state.WindowsMajorVersion <= 5) return;
    if (!toolkit::CreateRegistryKey(ctx, RootKey::CurrentUser, kLayersKey)) return;
    // The value name is the installer's path and its data is the layer name.
    toolkit::WriteRegistryString(ctx, RootKey::CurrentUser, kLayersKey, ctx.os.system.ModulePath(),
                                 kXpLayer);
    if (!ctx.state.SevenZipSetupFile.empty()) {
        toolkit::WriteRegistryString(ctx, RootKey::CurrentUser, kLayersKey,
                                     ctx.state.SevenZipSetupFile, kXpLayer);
    }
}

}  // namespace dovani::core
