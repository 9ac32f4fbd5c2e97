/*
 * Base class for the installer's forms. FormProc finds the owning object through GWLP_USERDATA,
 * which is stored at WM_NCCREATE from the `this` that CreateFormWindow passes to CreateWindowExW.
 * Dispatch sends the messages all forms share to the pure virtual hooks and everything else to
 * OnMessage. CreateChild records each control's child window in children_ under the control's id.
 * Render then updates only the window attributes that differ from the Control. It runs under a
 * RenderingGuard, so notifications it sets off can be told apart from the user's. controls_ is a
 * reference to the caller's map, which must outlive the object.
 */
#include "platform/win32/ModelWindow.h"

#include <exception>

#include "model/SetupCommonConst.h"
#include "platform/PlatformError.h"

namespace dovani::win32 {

namespace {

using model::Control;
using model::ControlKind;

// Render copies the caption into the window text only for these kinds.
bool HasText(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::Button ||
           kind == ControlKind::CheckBox || kind == ControlKind::Edit;
}

// Sets the flag for the guard's lifetime and then restores the earlier value rather than false, so
// a render nested inside another leaves the outer one still flagged.
class RenderingGuard {
  public:
    explicit RenderingGuard(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    RenderingGuard(const RenderingGuard&) = delete;
    RenderingGuard& operator=(const RenderingGuard&) = delete;
    ~RenderingGuard() { flag_ = previous_; }

  private:
    bool& flag_;
    bool previous_;
};

// Modal error box under the application's title, owned by the form that was handling the message.
void ShowUnhandled(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), model::ApplicationTitle, MB_OK | MB_ICONERROR);
}

}  // namespace

// A system colour is looked up each time this is called, so it follows a change of the system
// scheme; otherwise the model's own RGB is used.
COLORREF ToColorRef(const model::Colour& c) {
    return c.system ? ::GetSysColor(c.systemIndex) : RGB(c.r, c.g, c.b);
}

// One extra unit for the terminating zero. The resize keeps only what GetWindowTextW really
// copied, so a failure (0) gives an empty string.
std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* className, WNDPROC proc, HICON icon) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = proc;
    form.hInstance = instance;
    form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = icon;
    form.lpszClassName = className;
    ::RegisterClassExW(&form);
}

void ModelWindow::RegisterFormClass(HINSTANCE instance, const wchar_t* className, HICON icon) {
    RegisterWindowClass(instance, className, FormProc, icon);
}

// Worked example with made-up frame sizes: a 400x300 client area whose frame adds 8 per side and a
// 30-pixel caption gives 416x346. Centred on (0,0)-(1024,768), that puts it at x=(1024-416)/2=304
// and y=(768-346)/2=211. A frame larger than `around` gets a negative offset.
Frame ModelWindow::CentredFrame(int clientWidth, int clientHeight, DWORD style, DWORD exStyle,
                                const RECT& around) {
    // The client area is what the controls are laid out in; the frame follows from it.
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    return {around.left + (around.right - around.left - width) / 2,
            around.top + (around.bottom - around.top - height) / 2, width, height};
}

// The handle is not returned here; FormProc stores it in window_ while the window is being
// created.
void ModelWindow::CreateFormWindow(const wchar_t* className, const std::wstring& caption,
                                   DWORD style, DWORD exStyle, const Frame& frame, HWND owner) {
    ::CreateWindowExW(exStyle, className, caption.c_str(), style, frame.x, frame.y, frame.width,
                      frame.height, owner, nullptr, instance_, this);
}

// The control id doubles as the child id, so WM_COMMAND's LOWORD gives the model id back. A second
// child with the same id replaces the map entry.
HWND ModelWindow::CreateChild(const Control& c, const ChildStyle& kind, HWND parent) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style;
    if (c.visible) style |= WS_VISIBLE;
    if (!c.enabled) style |= WS_DISABLED;
    HWND hwnd = ::CreateWindowExW(
        kind.exStyle, kind.className, c.caption.c_str(), style, c.left, c.top, c.width, c.height,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance_, nullptr);
    // A failed creation records nothing, so ControlWindow keeps returning null for this id.
    if (!hwnd) return nullptr;
    children_[c.id] = hwnd;
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c)), FALSE);
    return hwnd;
}

// Points into the caller's map; null for an id the model does not have.
const Control* ModelWindow::Find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

HWND ModelWindow::ControlWindow(int id) const {
    auto it = children_.find(id);
    return it == children_.end() ? nullptr : it->second;
}

// --- rendering the model ---

void ModelWindow::Render(const Control& c) {
    // A control with no child window is skipped quietly. Each step below compares before it
    // changes anything, so a render that changes nothing sends no notifications.
    HWND hwnd = ControlWindow(c.id);
    if (!hwnd) return;
    RenderingGuard guard(rendering_);
    if (HasText(c.kind) && WindowText(hwnd) != c.caption) ::SetWindowTextW(hwnd, c.caption.c_str());
    RenderContent(c, hwnd);
    Place(c, hwnd);
    if (::IsWindowEnabled(hwnd) != (c.enabled ? TRUE : FALSE)) ::EnableWindow(hwnd, c.enabled);
    const bool shown = (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    // SW_SHOWNA shows the child without activating it or taking focus from the form.
    if (shown != c.visible) ::ShowWindow(hwnd, c.visible ? SW_SHOWNA : SW_HIDE);
    ::InvalidateRect(hwnd, nullptr, TRUE);
}

// Only an auto-sized label is measured: the caption's width and the font's full height, using the
// control's font selected into the window's DC. Every other control keeps the model's size.
SIZE ModelWindow::SizeOf(const Control& c, HWND hwnd) {
    if (c.kind != ControlKind::Label || !c.autoSize) return {c.width, c.height};
    WindowDc dc(hwnd);
    Selection font(dc.Get(), FontFor(c));
    SIZE text{};
    ::GetTextExtentPoint32W(dc.Get(), c.caption.c_str(), static_cast<int>(c.caption.size()), &text);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.Get(), &metrics);
    return {text.cx, metrics.tmHeight};
}

void ModelWindow::Place(const Control& c, HWND hwnd) {
    const SIZE size = SizeOf(c, hwnd);
    ::SetWindowPos(hwnd, nullptr, c.left, c.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ModelWindow::RenderCaption(const std::wstring& caption) {
    HWND hwnd = window_.Get();
    if (hwnd && WindowText(hwnd) != caption) ::SetWindowTextW(hwnd, caption.c_str());
}

// The cursor is loaded again only when the wanted cursor changes, so repeated calls with the same
// value cost nothing.
void ModelWindow::ApplyCursor(model::Cursor wanted) {
    if (wanted == shownCursor_) return;
    shownCursor_ = wanted;
    // Set at once: a busy thread sees no WM_SETCURSOR until its work is done.
    ::SetCursor(::LoadCursorW(nullptr, wanted == model::Cursor::HourGlass ? IDC_WAIT : IDC_ARROW));
}

// Called on WM_SETCURSOR. Returning true makes Dispatch answer TRUE, which stops the default
// handling from putting the arrow back while the model is busy.
bool ModelWindow::KeepHourGlass() const {
    if (shownCursor_ != model::Cursor::HourGlass) return false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    return true;
}

void ModelWindow::FillClient(HWND hwnd, HDC dc, COLORREF colour) {
    RECT all;
    ::GetClientRect(hwnd, &all);
    ::FillRect(dc, &all, brushes_.Get(colour));
}

// The brush returned is the WM_CTLCOLOR result. It belongs to brushes_, so it outlives the paint
// and the system does not free it. A missing text colour falls back to the system window-text
// colour.
LRESULT ModelWindow::LabelColours(HDC dc, const Control& c, COLORREF back) {
    ::SetTextColor(dc, c.textColour ? ToColorRef(*c.textColour) : ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, back);
    return reinterpret_cast<LRESULT>(brushes_.Get(back));
}

// Fills the whole item with the border colour, then the inset box with the fill colour, leaving a
// ring. A 100x50 item with borderWidth 2 gets a 96x46 fill.
void ModelWindow::DrawShape(const DRAWITEMSTRUCT& item, const Control& c) {
    RECT box = item.rcItem;
    ::FillRect(item.hDC, &box, brushes_.Get(ToColorRef(c.border)));
    ::InflateRect(&box, -c.borderWidth, -c.borderWidth);
    ::FillRect(item.hDC, &box, brushes_.Get(ToColorRef(c.fill)));
}

// --- the window procedure ---

LRESULT ModelWindow::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_COMMAND packs the control id in LOWORD and the notification code in HIWORD. WM_SETCURSOR
    // reaches OnMessage only when no hourglass is kept.
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return OnControlColour(hwnd, message, reinterpret_cast<HDC>(wParam),
                                   reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM:
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_ERASEBKGND:
            // Returning 1 tells the system the background is erased, so the class needs no
            // background brush.
            FillClient(hwnd, reinterpret_cast<HDC>(wParam), FormColour());
            return 1;
        case WM_SETCURSOR:
            if (KeepHourGlass()) return TRUE;
            break;
        default:
            break;
    }
    return OnMessage(hwnd, message, wParam, lParam);
}

// Messages that arrive before WM_NCCREATE, or after WM_NCDESTROY has cleared the pointer, find no
// object and go to DefWindowProcW.
LRESULT CALLBACK ModelWindow::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<ModelWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = Window(hwnd);
    }
    auto* self = reinterpret_cast<ModelWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // The pointer is cleared first so no later message reaches the object. Then the handle, the
    // child handles and whatever Forget drops are let go, since the window no longer exists.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->window_.Release();
        self->children_.clear();
        self->Forget();
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // No exception may cross the system's frames: one that a handler lets through is shown in
    // the application's error box, and the program goes on.
    try {
        return self->Dispatch(hwnd, message, wParam, lParam);
    } catch (const platform::PlatformError& error) {
        ShowUnhandled(hwnd, error.Text());
    } catch (const std::exception& error) {
        // Each byte of what() becomes one wide character.
        const std::string what = error.what();
        ShowUnhandled(hwnd, std::wstring(what.begin(), what.end()));
    }
    // The message counts as handled with 0 once an error has been shown.
    return 0;
}

}  // namespace dovani::win32
