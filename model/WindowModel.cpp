/*
 * Builds the installer's main window as a table of controls with fixed places, colours and
 * captions, and applies later changes to it. Control setters write through the ControlTable and
 * then call Changed, so an attached view can repaint that control. Form setters notify the
 * observer directly, and the observer may be absent. The User* methods take the user's actions:
 * they check the control's state, change it, then raise the click, check or selection handler.
 */
#include "model/WindowModel.h"

#include <stdexcept>

namespace dovani::model {

namespace {

const Colour kLabelGrey = Colour::Rgb(238, 238, 238);

// Selection labels sit in the main panel with width 0, height 13 and no caption of their own.
Control SelectionLabel(ControlId id, const wchar_t* name, int left, int top) {
    Control c = MakeControl(id, name, ControlKind::Label, model::MainPanel, left, top, 0, 13);
    c.textColour = kLabelGrey;
    return c;
}

// Drop-down lists are 21 high in the main panel; rows goes into dropDownCount.
Control List(ControlId id, const wchar_t* name, int left, int top, int width, int rows) {
    Control c =
        MakeControl(id, name, ControlKind::ComboBox, model::MainPanel, left, top, width, 21);
    c.dropDownCount = rows;
    c.textColour = Colour::Rgb(0, 0, 0);
    return c;
}

}  // namespace

WindowModel::WindowModel() {
    using enum ControlKind;
    // Parent 0 places a control on the form itself; each panel is added before the controls that
    // name it as parent.
    controls_.Add(MakeControl(model::TitleImage, L"TitleImage", Image, 0, 0, 0, 614, 110));
    Control version = MakeControl(model::VersionLabel, L"VersionLabel", Label, 0, 525, 87, 0, 13);
    version.textColour = Colour::Rgb(0, 83, 166);
    version.background = Colour::Rgb(10, 116, 222);
    controls_.Add(version);
    Control setup = MakeControl(model::SetupButton, L"SetupButton", Button, 0, 406, 370, 90, 28);
    setup.caption = L"설치";
    controls_.Add(setup);
    Control close = MakeControl(model::CloseButton, L"CloseButton", Button, 0, 506, 370, 90, 28);
    close.caption = L"닫기";
    controls_.Add(close);
    // The main panel runs from top 110, just under the 110-high title image, to 359, above the
    // buttons at 370.
    controls_.Add(MakeControl(model::MainPanel, L"MainPanel", Panel, 0, 0, 110, 614, 249));

    controls_.Add(MakeControl(model::ProgramBackCheckBox, L"ProgramBackCheckBox", CheckBox,
                              model::MainPanel, 25, 17, 17, 17));
    controls_.Add(SelectionLabel(model::ProgramBackLabel, L"ProgramBackLabel", 50, 19));
    controls_.Add(MakeControl(model::ProgramPosCheckBox, L"ProgramPosCheckBox", CheckBox,
                              model::MainPanel, 25, 47, 17, 17));
    controls_.Add(SelectionLabel(model::ProgramPosLabel, L"ProgramPosLabel", 50, 49));
    controls_.Add(MakeControl(model::VANModuleCheckBox, L"VANModuleCheckBox", CheckBox,
                              model::MainPanel, 25, 77, 17, 17));
    controls_.Add(SelectionLabel(model::VANModuleLabel, L"VANModuleLabel", 50, 79));
    // The two module lists share row 75: the first spans 125 to 355, the second 365 to 595.
    controls_.Add(List(model::VANModuleComboBox, L"VANModuleComboBox", 125, 75, 230, 12));
    controls_.Add(
        List(model::VANSecurityModuleComboBox, L"VANSecurityModuleComboBox", 365, 75, 230, 12));
    controls_.Add(MakeControl(model::ProgramBevel, L"ProgramBevel", Bevel, model::MainPanel, 20,
                              115, 585, 2));
    controls_.Add(MakeControl(model::SQLEngineCheckBox, L"SQLEngineCheckBox", CheckBox,
                              model::MainPanel, 25, 137, 17, 17));
    controls_.Add(SelectionLabel(model::SQLEngineLabel, L"SQLEngineLabel", 50, 139));
    controls_.Add(List(model::SQLEngineComboBox, L"SQLEngineComboBox", 125, 135, 470, 11));
    controls_.Add(MakeControl(model::SQLDBFileCheckBox, L"SQLDBFileCheckBox", CheckBox,
                              model::MainPanel, 25, 167, 17, 17));
    controls_.Add(SelectionLabel(model::SQLDBFileLabel, L"SQLDBFileLabel", 50, 169));
    controls_.Add(
        MakeControl(model::SQLBevel, L"SQLBevel", Bevel, model::MainPanel, 20, 200, 585, 2));
    Control folderLabel = SelectionLabel(model::SetupFolderLabel, L"SetupFolderLabel", 50, 223);
    folderLabel.caption = L"설치 폴더";
    controls_.Add(folderLabel);
    controls_.Add(MakeControl(model::SetupFolderEdit, L"SetupFolderEdit", Edit, model::MainPanel,
                              125, 220, 450, 21));
    Control browse = MakeControl(model::SetupFolderButton, L"SetupFolderButton", Button,
                                 model::MainPanel, 575, 219, 22, 23);
    browse.caption = L"…";
    browse.fontHeight = 9;
    browse.tabStop = false;
    controls_.Add(browse);

    // The progress panel starts hidden and lies over the main panel's lower part, at tops 212 to
    // 327.
    Control progress =
        MakeControl(model::ProgressPanel, L"ProgressPanel", Panel, 0, 102, 212, 420, 115);
    progress.visible = false;
    controls_.Add(progress);
    Control shape = MakeControl(model::ProgressShape, L"ProgressShape", Shape, model::ProgressPanel,
                                0, 0, 420, 115);
    shape.fill = Colour::Rgb(110, 110, 110);
    shape.border = Colour::Rgb(87, 87, 87);
    shape.borderWidth = 2;
    controls_.Add(shape);
    Control title = MakeControl(model::ProgressTitleLabel, L"ProgressTitleLabel", Label,
                                model::ProgressPanel, 25, 22, 0, 13);
    title.caption = L"설치 중입니다...";
    title.textColour = Colour::Rgb(255, 255, 128);
    controls_.Add(title);
    Control line = MakeControl(model::ProgressLabel, L"ProgressLabel", Label, model::ProgressPanel,
                               25, 58, 370, 11);
    line.autoSize = false;
    line.fontHeight = 11;
    controls_.Add(line);
    Control bar = MakeControl(model::ProgressBar, L"ProgressBar", ProgressBar, model::ProgressPanel,
                              25, 76, 370, 18);
    // The bar starts hidden, even when its panel is shown; it needs its own SetVisible.
    bar.visible = false;
    controls_.Add(bar);
}

void WindowModel::SetCaption(ControlId id, const std::wstring& text) {
    controls_.SetCaption(id, text);
}

void WindowModel::SetEnabled(ControlId id, bool enabled) {
    controls_.SetEnabled(id, enabled);
}

void WindowModel::SetVisible(ControlId id, bool visible) {
    // At gives a writable reference, but the view hears of a direct write only through Changed, so
    // each such write is followed by it.
    controls_.At(id).visible = visible;
    controls_.Changed(id);
}

void WindowModel::SetTop(ControlId id, int top) {
    controls_.At(id).top = top;
    controls_.Changed(id);
}

void WindowModel::SetTextColour(ControlId id, Colour colour) {
    controls_.At(id).textColour = colour;
    controls_.Changed(id);
}

void WindowModel::SetChecked(ControlId id, bool checked) {
    Control& c = controls_.At(id);
    // An unchanged tick returns early, so neither the view nor the check handler hears of it.
    // Otherwise the view is told first and the handler runs after.
    if (c.checked == checked) return;
    c.checked = checked;
    controls_.Changed(id);
    if (onCheckChanged_) onCheckChanged_(id);
}

void WindowModel::SetItems(ControlId id, std::vector<std::wstring> items) {
    Control& c = controls_.At(id);
    c.items = std::move(items);
    // New items clear the selection, since the old index may point past the new list or at a
    // different row.
    c.itemIndex = -1;
    controls_.Changed(id);
}

void WindowModel::SetItemIndex(ControlId id, int index) {
    Control& c = controls_.At(id);
    // An index outside the items, e.g. 5 with three items, sets -1 rather than keeping a row that
    // does not exist.
    c.itemIndex = (index >= 0 && index < static_cast<int>(c.items.size())) ? index : -1;
    controls_.Changed(id);
}

void WindowModel::SetProgress(ControlId id, int position, int maximum) {
    Control& c = controls_.At(id);
    c.position = position;
    c.maximum = maximum;
    controls_.Changed(id);
}

void WindowModel::SetFormCaption(const std::wstring& caption) {
    form_.caption = caption;
    if (observer_) observer_->FormChanged();
}

void WindowModel::SetCursor(Cursor cursor) {
    form_.cursor = cursor;
    if (observer_) observer_->FormChanged();
}

void WindowModel::SetSystemMenu(bool enabled) {
    form_.systemMenu = enabled;
    if (observer_) observer_->FormChanged();
}

void WindowModel::RepaintNow(ControlId id) {
    if (observer_) observer_->RepaintNow(id);
}

void WindowModel::Show() {
    form_.shown = true;
    if (observer_) observer_->ShowRequested();
}

void WindowModel::Close() {
    // A second Close does nothing, so the close handler and CloseRequested each run once; the
    // handler runs before the view is asked to go away.
    if (form_.closed) return;
    form_.closed = true;
    if (onClose_) onClose_();
    if (observer_) observer_->CloseRequested();
}

void WindowModel::UserClick(ControlId id) {
    const Control& c = controls_.At(id);
    // A disabled or hidden control ignores the click. A check box toggles through SetChecked, so
    // it raises the check handler and not the click handler.
    if (!c.enabled || !c.visible) return;
    if (c.kind == ControlKind::CheckBox) {
        SetChecked(id, !c.checked);
        return;
    }
    if (onClick_) onClick_(id);
}

void WindowModel::UserSelect(ControlId id, int index) {
    const Control& c = controls_.At(id);
    if (!c.enabled) return;
    // The selection handler runs even when an out-of-range index cleared the selection to -1.
    SetItemIndex(id, index);
    if (onSelect_) onSelect_(id);
}

void WindowModel::UserEditText(ControlId id, const std::wstring& text) {
    // Typed text goes straight to the caption, and no handler is raised.
    controls_.SetCaption(id, text);
}

}  // namespace dovani::model
