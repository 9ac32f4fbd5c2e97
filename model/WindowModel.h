#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Control.h"
#include "model/ControlIds.h"
#include "model/ControlTable.h"

namespace dovani::model {

enum class Cursor { Default, HourGlass };

// The values of the window's Tag, which tells how the program is ending.
namespace tag {
inline constexpr int Running = 0;
// The window was closed: a download in progress gives up after its current transfer.
inline constexpr int Closed = 1;
// The installer handed itself over to its replacement batch, which needs the working folder.
inline constexpr int HandedOver = 99;
}  // namespace tag

struct FormState {
    std::wstring caption;
    int width = 630, height = 450;
    int clientWidth = 614, clientHeight = 412;
    bool systemMenu = true, minimizeBox = false, maximizeBox = false;
    bool centred = true;
    Colour colour = Colour::Rgb(126, 126, 126);
    std::wstring fontFace = L"돋움";
    int fontHeight = 13;
    bool fontBold = true;
    Cursor cursor = Cursor::Default;
    int tag = tag::Running;
    bool shown = false;
    bool closed = false;
};

// Renders the model. The Win32 window is one; tests may attach a recorder.
class WindowObserver : public ControlView {
  public:
    virtual void FormChanged() = 0;
    // Paints the control now, without waiting for the message loop.
    virtual void RepaintNow(ControlId id) = 0;
    virtual void ShowRequested() = 0;
    virtual void CloseRequested() = 0;
};

// The main window as data: the logic reads and writes only this. A tick change raises the
// check-box event whoever makes it; a row set by the program raises nothing, a row picked by the
// user raises the selection event.
class WindowModel {
  public:
    using ControlEvent = std::function<void(ControlId)>;

    WindowModel();

    const Control& operator[](ControlId id) const { return controls_[id]; }
    const FormState& Form() const { return form_; }
    const std::map<int, Control>& Controls() const { return controls_.All(); }

    void SetObserver(WindowObserver* observer) {
        observer_ = observer;
        controls_.SetView(observer);
    }
    void OnClick(ControlEvent handler) { onClick_ = std::move(handler); }
    void OnCheckChanged(ControlEvent handler) { onCheckChanged_ = std::move(handler); }
    void OnSelect(ControlEvent handler) { onSelect_ = std::move(handler); }
    void OnClose(std::function<void()> handler) { onClose_ = std::move(handler); }

    void SetCaption(ControlId id, const std::wstring& text);
    void SetEnabled(ControlId id, bool enabled);
    void SetVisible(ControlId id, bool visible);
    void SetTop(ControlId id, int top);
    void SetTextColour(ControlId id, Colour colour);
    void SetChecked(ControlId id, bool checked);
    void SetItems(ControlId id, std::vector<std::wstring> items);
    void SetItemIndex(ControlId id, int index);
    void SetProgress(ControlId id, int position, int maximum);

    void SetFormCaption(const std::wstring& caption);
    void SetCursor(Cursor cursor);
    void SetSystemMenu(bool enabled);
    void SetTag(int tag) { form_.tag = tag; }
    int Tag() const { return form_.tag; }

    void RepaintNow(ControlId id);
    void Show();
    // Closes the window: runs the close handler, then asks the view to go away.
    void Close();

    // What the user does; the view and the tests call these.
    void UserClick(ControlId id);
    void UserSelect(ControlId id, int index);
    void UserEditText(ControlId id, const std::wstring& text);

  private:
    ControlTable controls_;
    FormState form_;
    WindowObserver* observer_ = nullptr;
    ControlEvent onClick_, onCheckChanged_, onSelect_;
    std::function<void()> onClose_;
};

}  // namespace dovani::model
