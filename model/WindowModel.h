#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/ControlIds.h"

namespace dovani::model {

enum class ControlKind {
    Image,
    Label,
    Button,
    Panel,
    CheckBox,
    ComboBox,
    Bevel,
    Edit,
    Shape,
    ProgressBar
};

// An RGB colour, or one of the system's colours (GetSysColor index).
struct Colour {
    bool system = false;
    int systemIndex = 0;
    std::uint8_t r = 0, g = 0, b = 0;

    static constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {false, 0, r, g, b};
    }
    static constexpr Colour System(int index) { return {true, index, 0, 0, 0}; }
    bool operator==(const Colour&) const = default;
};

inline constexpr int ColorInfoBk = 24;  // COLOR_INFOBK

struct Control {
    ControlId id{};
    std::wstring name;
    ControlKind kind = ControlKind::Label;
    int parent = 0;  // 0: the form itself
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool autoSize = true;  // labels size themselves to their text
    std::wstring caption;  // label, button and check box text, edit text
    std::optional<Colour> textColour;
    std::optional<Colour> background;      // empty: transparent, or the parent's colour
    std::optional<int> fontHeight;         // empty: the form's font
    std::optional<std::wstring> fontFace;  // empty: the form's font
    // The input method starts in half-width alphanumeric input when the control gets the focus.
    bool halfWidthInput = false;
    bool checked = false;
    std::vector<std::wstring> items;
    int itemIndex = -1;
    int dropDownCount = 8;
    int position = 0, minimum = 0, maximum = 100;
    Colour fill{}, border{};  // shapes
    int borderWidth = 0;
};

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
class WindowObserver {
  public:
    virtual ~WindowObserver() = default;
    virtual void ControlChanged(ControlId id) = 0;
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

    const Control& operator[](ControlId id) const;
    const FormState& Form() const { return form_; }
    const std::map<int, Control>& Controls() const { return controls_; }

    void SetObserver(WindowObserver* observer) { observer_ = observer; }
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
    Control& At(ControlId id);
    void Add(Control control);
    void Changed(ControlId id);

    std::map<int, Control> controls_;
    FormState form_;
    WindowObserver* observer_ = nullptr;
    ControlEvent onClick_, onCheckChanged_, onSelect_;
    std::function<void()> onClose_;
};

}  // namespace dovani::model
