#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/WindowModel.h"

namespace dovani::model {

// The keys the dialog's edits pass on (virtual-key codes).
enum class Key : int { Return = 13, Escape = 27, Up = 38, Down = 40 };

// How a modal dialog ended.
enum class ModalResult { None, Ok, Cancel };

// What the dialog's owner does with the user's doing; the dialog's form implements it.
class DBConfigEvents {
  public:
    virtual ~DBConfigEvents() = default;
    virtual void FormShow() = 0;
    // Either edit's text changed, by the user or by the program.
    virtual void EditChange(ControlId edit) = 0;
    // A key pressed in an edit; true when the form used it and the edit must not see it.
    virtual bool EditKeyDown(ControlId edit, Key key) = 0;
    virtual void ButtonClick(ControlId button) = 0;
    // The dialog is about to close without the OK result: true lets it close.
    virtual bool FormCloseQuery() = 0;
};

// Renders the dialog. The Win32 dialog is one; tests need none.
class DBConfigObserver : public ControlView {
  public:
    virtual void FormChanged() = 0;
    virtual void FocusChanged(ControlId id) = 0;
    // The dialog has ended; the view goes away and the modal loop returns.
    virtual void Ended() = 0;
};

// The database settings dialog as data: its controls, the focus, its cursor and how it ended.
// The view renders it and reports what the user does; tests act on it directly.
class DBConfigWindow {
  public:
    DBConfigWindow();

    const Control& operator[](ControlId id) const { return controls_[id]; }
    const FormState& Form() const { return form_; }
    const std::map<int, Control>& Controls() const { return controls_.All(); }
    // The controls that take the focus, in tab order.
    const std::vector<ControlId>& TabOrder() const { return tabOrder_; }
    ControlId Focus() const { return focus_; }
    ModalResult Result() const { return result_; }
    bool Ended() const { return ended_; }

    void SetEvents(DBConfigEvents* events) { events_ = events; }
    void SetObserver(DBConfigObserver* observer) {
        observer_ = observer;
        controls_.SetView(observer);
    }

    // What the program does.
    void SetFormCaption(const std::wstring& caption);
    void SetCaption(ControlId id, const std::wstring& text);
    // Sets an edit's text and raises its change event, as the program's own change does.
    void SetText(ControlId edit, const std::wstring& text);
    void SetEnabled(ControlId id, bool enabled);
    void SetCursor(Cursor cursor);
    void SetFocus(ControlId id);
    // Moves the focus along the tab order, wrapping round and passing over disabled controls.
    void SelectNext(bool forward);
    // Ends the dialog with a result; anything but OK asks the close query first.
    void EndModal(ModalResult result);
    void Close() { EndModal(ModalResult::Cancel); }

    // The view opened the dialog: the focus goes to the first control and the show event runs.
    void Shown();

    // What the user does; the view and the tests call these. An edit's text ends at its first line
    // break.
    void UserEditText(ControlId edit, const std::wstring& text);
    // True when the key was used and the control must not see it.
    bool UserKeyDown(ControlId id, Key key);
    void UserClick(ControlId button);
    void UserFocus(ControlId id);
    // The close box or the system menu's close.
    void UserClose();

  private:
    bool TakesFocus(ControlId id) const;

    ControlTable controls_;
    std::vector<ControlId> tabOrder_;
    FormState form_;
    ControlId focus_ = DBIPEdit;
    ModalResult result_ = ModalResult::None;
    bool ended_ = false;
    DBConfigEvents* events_ = nullptr;
    DBConfigObserver* observer_ = nullptr;
};

// Shows a dialog modally to the main window and returns once it has ended.
class ModalDialogHost {
  public:
    virtual ~ModalDialogHost() = default;
    virtual void ShowModal(DBConfigWindow& dialog) = 0;
};

}  // namespace dovani::model
