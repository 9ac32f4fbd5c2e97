/*
 * Models the database settings dialog as plain data: the constructor lays out a grey panel with
 * two labelled one-line edits and OK and Cancel buttons. The program's setters go through the
 * control table, so the observer repaints. The User methods filter what the view reports before
 * passing it to the events owner. Shown must run when the view opens the dialog, and EndModal
 * records a single result and tells the observer to close.
 */
#include "model/DBConfigWindow.h"

#include <algorithm>
#include <stdexcept>

namespace dovani::model {

namespace {

const Colour kPanelGrey = Colour::Rgb(110, 110, 110);

Control FieldLabel(ControlId id, const wchar_t* name, int top) {
    // Width 0 with autoSize left on lets each label size itself to its text; each label's top sits
    // 3 pixels below its edit's, as in 63 against 60.
    Control c = MakeControl(id, name, ControlKind::Label, 0, 65, top, 0, 13);
    c.tabStop = false;
    c.fontFace = L"돋움체";
    c.textColour = Colour::Rgb(238, 238, 238);
    c.background = kPanelGrey;
    return c;
}

Control FieldEdit(ControlId id, const wchar_t* name, int top) {
    Control c = MakeControl(id, name, ControlKind::Edit, 0, 155, top, 150, 21);
    c.halfWidthInput = true;
    return c;
}

}  // namespace

DBConfigWindow::DBConfigWindow() {
    form_.width = 386;
    form_.height = 244;
    form_.clientWidth = 380;
    form_.clientHeight = 215;
    Control shape = MakeControl(BackShape, L"BackShape", ControlKind::Shape, 0, 20, 21, 340, 136);
    shape.tabStop = false;
    shape.fill = kPanelGrey;
    shape.border = Colour::Rgb(87, 87, 87);
    shape.borderWidth = 2;
    controls_.Add(shape);
    controls_.Add(FieldLabel(DBIPLabel, L"DBIPLabel", 63));
    controls_.Add(FieldLabel(DBNameLabel, L"DBNameLabel", 103));
    controls_.Add(FieldEdit(DBIPEdit, L"DBIPEdit", 60));
    controls_.Add(FieldEdit(DBNameEdit, L"DBNameEdit", 100));
    Control ok = MakeControl(OKButton, L"OKButton", ControlKind::Button, 0, 170, 171, 90, 28);
    // OK starts disabled, so UserClick ignores it until SetEnabled turns it on.
    ok.enabled = false;
    controls_.Add(ok);
    controls_.Add(
        MakeControl(CancelButton, L"CancelButton", ControlKind::Button, 0, 270, 171, 90, 28));
    tabOrder_ = {DBIPEdit, DBNameEdit, OKButton, CancelButton};
}

bool DBConfigWindow::TakesFocus(ControlId id) const {
    const Control& c = (*this)[id];
    return c.enabled && c.visible && c.tabStop;
}

void DBConfigWindow::SetFormCaption(const std::wstring& caption) {
    form_.caption = caption;
    if (observer_) observer_->FormChanged();
}

void DBConfigWindow::SetCaption(ControlId id, const std::wstring& text) {
    controls_.SetCaption(id, text);
}

void DBConfigWindow::SetText(ControlId edit, const std::wstring& text) {
    SetCaption(edit, text);
    if (events_) events_->EditChange(edit);
}

void DBConfigWindow::SetEnabled(ControlId id, bool enabled) {
    controls_.SetEnabled(id, enabled);
}

void DBConfigWindow::SetCursor(Cursor cursor) {
    form_.cursor = cursor;
    if (observer_) observer_->FormChanged();
}

void DBConfigWindow::SetFocus(ControlId id) {
    if (!TakesFocus(id)) return;
    focus_ = id;
    if (observer_) observer_->FocusChanged(id);
}

void DBConfigWindow::SelectNext(bool forward) {
    const auto count = static_cast<int>(tabOrder_.size());
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), focus_);
    // When the focus is not in the list, the start is set so that the first step lands on the
    // first entry going forward ((count-1+1)%count = 0) or on the last entry going back.
    const int start = at == tabOrder_.end() ? (forward ? count - 1 : 0)
                                            : static_cast<int>(at - tabOrder_.begin());
    for (int step = 1; step <= count; ++step) {
        // Adding count before the second modulo keeps the index non-negative: with four entries at
        // index 0 going back, (0-1)%4 is -1 in C++, and (-1+4)%4 gives 3, the Cancel button.
        const int next = ((start + (forward ? step : -step)) % count + count) % count;
        if (TakesFocus(tabOrder_[static_cast<std::size_t>(next)])) {
            return SetFocus(tabOrder_[static_cast<std::size_t>(next)]);
        }
    }
}

void DBConfigWindow::EndModal(ModalResult result) {
    if (ended_) return;
    // The ended_ check keeps the first result. OK ends without the close query, and with no events
    // owner any result ends.
    if (result != ModalResult::Ok && events_ && !events_->FormCloseQuery()) return;
    result_ = result;
    ended_ = true;
    if (observer_) observer_->Ended();
}

void DBConfigWindow::Shown() {
    form_.shown = true;
    focus_ = tabOrder_.front();
    if (events_) events_->FormShow();
    // The observer hears the focus only after FormShow, so a SetFocus made inside the show handler
    // is the focus it reports.
    if (observer_) observer_->FocusChanged(focus_);
}

void DBConfigWindow::UserEditText(ControlId edit, const std::wstring& text) {
    // A one-line field ends at a line break, as Windows' own one-line edit does with pasted text:
    // what follows could otherwise become lines of its own in the configuration file.
    const std::wstring line = text.substr(0, text.find_first_of(L"\r\n"));
    if (controls_.At(edit).caption == line) return;
    SetText(edit, line);
}

bool DBConfigWindow::UserKeyDown(ControlId id, Key key) {
    if (key == Key::Escape) {
        // Esc presses the cancel button, as long as it can be pressed.
        UserClick(CancelButton);
        return true;
    }
    // Keys other than Esc reach the events owner only from edits; for any other control they are
    // left to the control.
    if ((*this)[id].kind != ControlKind::Edit || !events_) return false;
    return events_->EditKeyDown(id, key);
}

void DBConfigWindow::UserClick(ControlId button) {
    const Control& c = controls_.At(button);
    // Clicks on an ended dialog, a disabled control or a non-button are ignored, which also makes
    // Esc do nothing while Cancel is disabled.
    if (ended_ || !c.enabled || c.kind != ControlKind::Button) return;
    if (events_) events_->ButtonClick(button);
}

void DBConfigWindow::UserFocus(ControlId id) {
    // The view has already moved the focus, so no FocusChanged goes back; the Contains check keeps
    // an unknown ID from throwing in TakesFocus.
    if (controls_.Contains(id) && TakesFocus(id)) focus_ = id;
}

void DBConfigWindow::UserClose() {
    Close();
}

}  // namespace dovani::model
