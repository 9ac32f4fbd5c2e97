#include "platform/win32/DBConfigDialog.h"

#include <imm.h>

#include <exception>
#include <string>

#include "model/SetupCommonConst.h"
#include "platform/PlatformError.h"

namespace dovani::win32 {

namespace {

using model::Control;
using model::ControlKind;

COLORREF ToColorRef(const model::Colour& c) {
    return c.system ? ::GetSysColor(c.systemIndex) : RGB(c.r, c.g, c.b);
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

struct ChildStyle {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

ChildStyle StyleOf(const Control& c) {
    const DWORD tab = c.tabStop ? WS_TABSTOP : 0;
    switch (c.kind) {
        case ControlKind::Shape:
            return {L"STATIC", SS_OWNERDRAW, 0};
        case ControlKind::Label:
            return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
        case ControlKind::Edit:
            return {L"EDIT", ES_AUTOHSCROLL | tab, WS_EX_CLIENTEDGE};
        case ControlKind::Button:
            return {L"BUTTON",
                    (c.id == model::OKButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY | tab,
                    0};
        default:
            return {L"STATIC", 0, 0};
    }
}

// Notifications the view causes itself while it renders are not the user's doing.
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

// Server names and database names are typed in Latin letters: the input method starts there.
void SwitchToHalfWidthInput(HWND edit) {
    HIMC context = ::ImmGetContext(edit);
    if (!context) return;
    DWORD conversion = 0;
    DWORD sentence = 0;
    ::ImmGetConversionStatus(context, &conversion, &sentence);
    ::ImmSetConversionStatus(context, IME_CMODE_ALPHANUMERIC, sentence);
    ::ImmReleaseContext(edit, context);
}

void ShowUnhandled(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), model::ApplicationTitle, MB_OK | MB_ICONERROR);
}

void RegisterFormClass(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = proc;
    form.hInstance = instance;
    form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    form.lpszClassName = DBConfigDialog::ClassName;
    ::RegisterClassExW(&form);  // fails harmlessly when it is registered already
}

}  // namespace

DBConfigDialog::DBConfigDialog(HINSTANCE instance, HWND owner, model::DBConfigWindow& model)
    : instance_(instance),
      owner_(owner),
      model_(model),
      formFonts_(KoreanFontFace(model.Form().fontFace), model.Form().fontBold),
      labelFonts_(KoreanFontFace(model[model::DBIPLabel].fontFace.value_or(model.Form().fontFace)),
                  model.Form().fontBold) {
    RegisterFormClass(instance_, FormProc);
    CreateForm();
    // Creation order is the tab order the dialog keys follow; the shape goes under the rest.
    for (const auto id : model_.TabOrder()) CreateControl(model_[id]);
    for (const auto& [id, control] : model_.Controls()) {
        if (!ControlWindow(id)) CreateControl(control);
    }
    ::SetWindowPos(ControlWindow(model::BackShape), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    model_.SetObserver(this);
}

DBConfigDialog::~DBConfigDialog() {
    model_.SetObserver(nullptr);
    window_.Reset();
}

void DBConfigDialog::CreateForm() {
    const auto& form = model_.Form();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, form.clientWidth, form.clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT around{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (owner_) ::GetWindowRect(owner_, &around);
    const int x = around.left + (around.right - around.left - width) / 2;
    const int y = around.top + (around.bottom - around.top - height) / 2;
    ::CreateWindowExW(exStyle, ClassName, form.caption.c_str(), style, x, y, width, height, owner_,
                      nullptr, instance_, this);
}

void DBConfigDialog::CreateControl(const Control& c) {
    const ChildStyle kind = StyleOf(c);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style;
    if (c.visible) style |= WS_VISIBLE;
    if (!c.enabled) style |= WS_DISABLED;
    HWND hwnd = ::CreateWindowExW(
        kind.exStyle, kind.className, c.caption.c_str(), style, c.left, c.top, c.width, c.height,
        window_.Get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance_, nullptr);
    if (!hwnd) return;
    controls_[c.id] = hwnd;
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c)), FALSE);
    Render(c);
}

HWND DBConfigDialog::ControlWindow(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

HFONT DBConfigDialog::FontFor(const Control& c) {
    const int height = -c.fontHeight.value_or(model_.Form().fontHeight);
    return c.fontFace ? labelFonts_.Get(height) : formFonts_.Get(height);
}

// --- the modal run ---

void DBConfigDialog::RunModal() {
    HWND hwnd = window_.Get();
    if (!hwnd) return;
    if (owner_) ::EnableWindow(owner_, FALSE);
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    ::UpdateWindow(hwnd);
    model_.Shown();
    MSG message{};
    while (!model_.Ended()) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        if (KeyForModel(message)) continue;
        if (::IsWindow(hwnd) && ::IsDialogMessageW(hwnd, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // The owner comes back before this window goes, so that Windows activates it and not
    // another program's window.
    if (owner_) ::EnableWindow(owner_, TRUE);
    ::ShowWindow(hwnd, SW_HIDE);
    if (owner_) ::SetActiveWindow(owner_);
}

bool DBConfigDialog::KeyForModel(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    HWND hwnd = window_.Get();
    if (message.hwnd != hwnd && !::IsChild(hwnd, message.hwnd)) return false;
    const auto key = static_cast<int>(message.wParam);
    if (key != VK_RETURN && key != VK_ESCAPE && key != VK_UP && key != VK_DOWN) return false;
    if (key == VK_ESCAPE) {
        model_.UserKeyDown(model::CancelButton, model::Key::Escape);
        return true;
    }
    const int id = ::GetDlgCtrlID(message.hwnd);
    if (message.hwnd == hwnd || !model_.Controls().contains(id)) return false;
    return model_.UserKeyDown(static_cast<model::ControlId>(id), static_cast<model::Key>(key));
}

// --- rendering the model ---

void DBConfigDialog::ControlChanged(model::ControlId id) {
    auto it = model_.Controls().find(id);
    if (it != model_.Controls().end()) Render(it->second);
}

void DBConfigDialog::Render(const Control& c) {
    HWND hwnd = ControlWindow(c.id);
    if (!hwnd) return;
    RenderingGuard guard(rendering_);
    if (c.kind != ControlKind::Shape && WindowText(hwnd) != c.caption) {
        ::SetWindowTextW(hwnd, c.caption.c_str());
    }
    Place(c, hwnd);
    if (::IsWindowEnabled(hwnd) != (c.enabled ? TRUE : FALSE)) ::EnableWindow(hwnd, c.enabled);
    ::InvalidateRect(hwnd, nullptr, TRUE);
}

void DBConfigDialog::Place(const Control& c, HWND hwnd) {
    int width = c.width;
    int height = c.height;
    if (c.kind == ControlKind::Label && c.autoSize) {
        WindowDc dc(hwnd);
        Selection font(dc.Get(), FontFor(c));
        SIZE text{};
        ::GetTextExtentPoint32W(dc.Get(), c.caption.c_str(), static_cast<int>(c.caption.size()),
                                &text);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc.Get(), &metrics);
        width = text.cx;
        height = metrics.tmHeight;
    }
    ::SetWindowPos(hwnd, nullptr, c.left, c.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DBConfigDialog::FormChanged() {
    HWND hwnd = window_.Get();
    if (!hwnd) return;
    const auto& form = model_.Form();
    if (WindowText(hwnd) != form.caption) ::SetWindowTextW(hwnd, form.caption.c_str());
    ApplyCursor();
}

void DBConfigDialog::ApplyCursor() {
    const auto wanted = model_.Form().cursor;
    if (wanted == shownCursor_) return;
    shownCursor_ = wanted;
    // Set at once: the connection test keeps the thread from any WM_SETCURSOR until it is over.
    ::SetCursor(::LoadCursorW(nullptr, wanted == model::Cursor::HourGlass ? IDC_WAIT : IDC_ARROW));
}

void DBConfigDialog::FocusChanged(model::ControlId id) {
    HWND hwnd = ControlWindow(id);
    if (!hwnd || ::GetFocus() == hwnd) return;
    ::SetFocus(hwnd);
}

// --- what the user does ---

LRESULT CALLBACK DBConfigDialog::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<DBConfigDialog*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = Window(hwnd);
    }
    auto* self = reinterpret_cast<DBConfigDialog*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // No exception may cross the system's frames.
    try {
        return self->Handle(hwnd, message, wParam, lParam);
    } catch (const platform::PlatformError& error) {
        ShowUnhandled(hwnd, error.Text());
    } catch (const std::exception& error) {
        const std::string what = error.what();
        ShowUnhandled(hwnd, std::wstring(what.begin(), what.end()));
    }
    return 0;
}

LRESULT DBConfigDialog::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return OnControlColour(hwnd, message, reinterpret_cast<HDC>(wParam),
                                   reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM:
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_ERASEBKGND: {
            RECT all;
            ::GetClientRect(hwnd, &all);
            ::FillRect(reinterpret_cast<HDC>(wParam), &all,
                       brushes_.Get(ToColorRef(model_.Form().colour)));
            return 1;
        }
        case WM_SETCURSOR:
            if (shownCursor_ != model::Cursor::HourGlass) break;
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        case WM_ACTIVATE:
            // Coming back (after a box, or from another program) the focus returns to where it
            // was, as in any dialog, instead of resting on the dialog itself.
            if (LOWORD(wParam) != WA_INACTIVE) {
                HWND focus = ControlWindow(model_.Focus());
                if (focus && ::IsWindowEnabled(focus)) ::SetFocus(focus);
                return 0;
            }
            break;
        case DM_GETDEFID:
            return MAKELRESULT(model::OKButton, DC_HASDEFID);
        case WM_CLOSE:
            // The model asks first; the modal loop ends once it has ended.
            model_.UserClose();
            return 0;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            window_.Release();
            controls_.clear();
            break;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void DBConfigDialog::OnCommand(int id, int code, HWND hwnd) {
    if (rendering_ || !hwnd) return;
    auto it = model_.Controls().find(id);
    if (it == model_.Controls().end()) return;
    const auto control = static_cast<model::ControlId>(id);
    const Control& c = it->second;
    if (c.kind == ControlKind::Edit) {
        if (code == EN_SETFOCUS) {
            model_.UserFocus(control);
            if (c.halfWidthInput) SwitchToHalfWidthInput(hwnd);
        } else if (code == EN_CHANGE) {
            model_.UserEditText(control, WindowText(hwnd));
            // A text the model cut short shows as the model holds it.
            if (WindowText(hwnd) != model_[control].caption) Render(model_[control]);
        }
    } else if (c.kind == ControlKind::Button) {
        if (code == BN_SETFOCUS) model_.UserFocus(control);
        if (code == BN_CLICKED) model_.UserClick(control);
    }
}

LRESULT DBConfigDialog::OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd) {
    auto it = model_.Controls().find(::GetDlgCtrlID(hwnd));
    if (it == model_.Controls().end() || it->second.kind != ControlKind::Label) {
        if (message == WM_CTLCOLORBTN) {
            // The corners round a button show the dialog's colour.
            ::SetBkColor(dc, ToColorRef(model_.Form().colour));
            return reinterpret_cast<LRESULT>(brushes_.Get(ToColorRef(model_.Form().colour)));
        }
        return ::DefWindowProcW(form, message, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(hwnd));
    }
    const Control& c = it->second;
    const COLORREF back = ToColorRef(c.background.value_or(model_.Form().colour));
    ::SetTextColor(dc, c.textColour ? ToColorRef(*c.textColour) : ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, back);
    return reinterpret_cast<LRESULT>(brushes_.Get(back));
}

void DBConfigDialog::OnDrawItem(const DRAWITEMSTRUCT& item) {
    auto it = model_.Controls().find(static_cast<int>(item.CtlID));
    if (it == model_.Controls().end() || it->second.kind != ControlKind::Shape) return;
    const Control& c = it->second;
    RECT box = item.rcItem;
    ::FillRect(item.hDC, &box, brushes_.Get(ToColorRef(c.border)));
    ::InflateRect(&box, -c.borderWidth, -c.borderWidth);
    ::FillRect(item.hDC, &box, brushes_.Get(ToColorRef(c.fill)));
}

}  // namespace dovani::win32
