#include "platform/win32/MainWindow.h"

#include <commctrl.h>

#include <exception>
#include <string>

#include "model/SetupCommonConst.h"
#include "platform/PlatformError.h"
#include "platform/win32/Banner.h"

namespace dovani::win32 {

namespace {

using model::Control;
using model::ControlKind;

constexpr const wchar_t* kPanelClass = L"TPanel";

COLORREF ToColorRef(const model::Colour& c) {
    return c.system ? ::GetSysColor(c.systemIndex) : RGB(c.r, c.g, c.b);
}

// Panels pass what their children tell them on to the form, which knows the model.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND form = ::GetAncestor(hwnd, GA_ROOT);
    switch (message) {
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return ::SendMessageW(form, message, wParam, lParam);
        case WM_ERASEBKGND: {
            auto brush = reinterpret_cast<HBRUSH>(
                ::SendMessageW(form, WM_CTLCOLORSTATIC, wParam, reinterpret_cast<LPARAM>(hwnd)));
            RECT all;
            ::GetClientRect(hwnd, &all);
            ::FillRect(reinterpret_cast<HDC>(wParam), &all, brush);
            return 1;
        }
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void RegisterClasses(HINSTANCE instance, WNDPROC formProc) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = formProc;
    form.hInstance = instance;
    form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    form.lpszClassName = MainWindow::ClassName;
    ::RegisterClassExW(&form);  // fails harmlessly when a second window registers it again
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof(panel);
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = instance;
    panel.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    panel.lpszClassName = kPanelClass;
    ::RegisterClassExW(&panel);
}

struct ChildStyle {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

ChildStyle StyleOf(const Control& c) {
    const DWORD tab = c.tabStop ? WS_TABSTOP : 0;
    switch (c.kind) {
        case ControlKind::Image:
        case ControlKind::Shape:
            return {L"STATIC", SS_OWNERDRAW, 0};
        case ControlKind::Label:
            return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, 0};
        case ControlKind::Button:
            return {L"BUTTON", BS_PUSHBUTTON | tab, 0};
        case ControlKind::Panel:
            return {kPanelClass, 0, WS_EX_CONTROLPARENT};
        case ControlKind::CheckBox:
            return {L"BUTTON", BS_CHECKBOX | tab, 0};
        case ControlKind::ComboBox:
            return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | tab, 0};
        case ControlKind::Bevel:
            return {L"STATIC", SS_ETCHEDHORZ, 0};
        case ControlKind::Edit:
            return {L"EDIT", ES_AUTOHSCROLL | tab, WS_EX_CLIENTEDGE};
        case ControlKind::ProgressBar:
            return {PROGRESS_CLASSW, 0, 0};
    }
    return {L"STATIC", 0, 0};
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool HasText(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::Button ||
           kind == ControlKind::CheckBox || kind == ControlKind::Edit;
}

// Notifications that the view causes itself while it renders are not the user's doing.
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

void ShowUnhandled(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), model::ApplicationTitle, MB_OK | MB_ICONERROR);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, model::WindowModel& model)
    : instance_(instance),
      model_(model),
      fonts_(KoreanFontFace(model.Form().fontFace), model.Form().fontBold),
      banner_(MakeBanner(instance, fonts_.Face(), model[model::ControlId::TitleImage].width,
                         model[model::ControlId::TitleImage].height)) {
    RegisterClasses(instance_, FormProc);
    CreateForm();
    CreateControls();
    model_.SetObserver(this);
}

MainWindow::~MainWindow() {
    model_.SetObserver(nullptr);
    window_.Reset();
}

void MainWindow::CreateForm() {
    const auto& form = model_.Form();
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
    if (form.systemMenu) style |= WS_SYSMENU;
    if (form.minimizeBox) style |= WS_MINIMIZEBOX;
    if (form.maximizeBox) style |= WS_MAXIMIZEBOX;
    const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
    // The client area is what the controls are laid out in; the frame follows from it.
    RECT frame{0, 0, form.clientWidth, form.clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = form.centred ? work.left + (work.right - work.left - width) / 2 : CW_USEDEFAULT;
    const int y = form.centred ? work.top + (work.bottom - work.top - height) / 2 : CW_USEDEFAULT;
    ::CreateWindowExW(exStyle, ClassName, form.caption.c_str(), style, x, y, width, height, nullptr,
                      nullptr, instance_, this);
}

void MainWindow::CreateControls() {
    // Parents come before their children in ID order.
    for (const auto& [id, control] : model_.Controls()) CreateControl(control);
    // A new child window goes under its siblings; pictures and shapes are backdrops, so they go
    // under everything beside them once all exist.
    for (const auto& [id, control] : model_.Controls()) {
        if (control.kind != ControlKind::Image && control.kind != ControlKind::Shape) continue;
        ::SetWindowPos(ControlWindow(id), HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void MainWindow::CreateControl(const Control& c) {
    const ChildStyle kind = StyleOf(c);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style;
    if (c.visible) style |= WS_VISIBLE;
    if (!c.enabled) style |= WS_DISABLED;
    HWND hwnd = ::CreateWindowExW(
        kind.exStyle, kind.className, c.caption.c_str(), style, c.left, c.top, c.width, c.height,
        ParentOf(c), reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance_, nullptr);
    if (!hwnd) return;
    controls_[c.id] = hwnd;
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c)), FALSE);
    // A panel lies above the siblings created before it (the progress panel over the selection).
    if (c.kind == ControlKind::Panel) {
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (c.kind == ControlKind::ComboBox) ::SendMessageW(hwnd, CB_SETMINVISIBLE, c.dropDownCount, 0);
    Render(c);
}

HWND MainWindow::ParentOf(const Control& c) const {
    if (c.parent == 0) return window_.Get();
    HWND parent = ControlWindow(c.parent);
    return parent ? parent : window_.Get();
}

HWND MainWindow::ControlWindow(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

HFONT MainWindow::FontFor(const Control& c) {
    const int height = c.fontHeight.value_or(model_.Form().fontHeight);
    // A fixed-size label is exactly as high as its font: the whole cell has to fit in it.
    const bool fixedLabel = c.kind == ControlKind::Label && !c.autoSize;
    return fonts_.Get(fixedLabel ? height : -height);
}

COLORREF MainWindow::BackdropOf(int containerId) const {
    if (containerId == 0) return ToColorRef(model_.Form().colour);
    const Control& container = model_[static_cast<model::ControlId>(containerId)];
    if (container.background) return ToColorRef(*container.background);
    for (const auto& [id, c] : model_.Controls()) {
        if (c.parent == containerId && c.kind == ControlKind::Shape) return ToColorRef(c.fill);
    }
    return BackdropOf(container.parent);
}

// --- rendering the model ---

void MainWindow::ControlChanged(model::ControlId id) {
    auto it = model_.Controls().find(id);
    if (it != model_.Controls().end()) Render(it->second);
}

void MainWindow::Render(const Control& c) {
    HWND hwnd = ControlWindow(c.id);
    if (!hwnd) return;
    RenderingGuard guard(rendering_);
    if (HasText(c.kind)) RenderText(c, hwnd);
    if (c.kind == ControlKind::CheckBox) {
        ::SendMessageW(hwnd, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (c.kind == ControlKind::ComboBox) {
        RenderItems(c, hwnd);
    } else if (c.kind == ControlKind::ProgressBar) {
        ::SendMessageW(hwnd, PBM_SETRANGE32, c.minimum, c.maximum);
        ::SendMessageW(hwnd, PBM_SETPOS, c.position, 0);
    }
    Place(c, hwnd);
    if (::IsWindowEnabled(hwnd) != (c.enabled ? TRUE : FALSE)) ::EnableWindow(hwnd, c.enabled);
    const bool shown = (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != c.visible) ::ShowWindow(hwnd, c.visible ? SW_SHOWNA : SW_HIDE);
    ::InvalidateRect(hwnd, nullptr, TRUE);
}

void MainWindow::RenderText(const Control& c, HWND hwnd) {
    if (WindowText(hwnd) != c.caption) ::SetWindowTextW(hwnd, c.caption.c_str());
}

void MainWindow::RenderItems(const Control& c, HWND hwnd) {
    auto& shown = shownItems_[c.id];
    if (shown != c.items) {
        ::SendMessageW(hwnd, CB_RESETCONTENT, 0, 0);
        for (const auto& item : c.items) {
            ::SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        shown = c.items;
    }
    if (::SendMessageW(hwnd, CB_GETCURSEL, 0, 0) != c.itemIndex) {
        ::SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(c.itemIndex), 0);
    }
}

void MainWindow::Place(const Control& c, HWND hwnd) {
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
    } else if (c.kind == ControlKind::ComboBox) {
        // A combo box's window reaches down over its opened list.
        const auto row = static_cast<int>(::SendMessageW(hwnd, CB_GETITEMHEIGHT, 0, 0));
        height = c.height + row * c.dropDownCount + 4;
    }
    ::SetWindowPos(hwnd, nullptr, c.left, c.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::FormChanged() {
    HWND hwnd = window_.Get();
    if (!hwnd) return;
    const auto& form = model_.Form();
    if (WindowText(hwnd) != form.caption) ::SetWindowTextW(hwnd, form.caption.c_str());
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR wanted = form.systemMenu ? (style | WS_SYSMENU) : (style & ~WS_SYSMENU);
    if (wanted != style) {
        ::SetWindowLongPtrW(hwnd, GWL_STYLE, wanted);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    ApplyCursor();
}

void MainWindow::ApplyCursor() {
    const auto wanted = model_.Form().cursor;
    if (wanted == shownCursor_) return;
    shownCursor_ = wanted;
    // Set at once: a busy thread sees no WM_SETCURSOR until its work is done.
    ::SetCursor(::LoadCursorW(nullptr, wanted == model::Cursor::HourGlass ? IDC_WAIT : IDC_ARROW));
}

void MainWindow::RepaintNow(model::ControlId id) {
    if (HWND hwnd = ControlWindow(id)) {
        ::RedrawWindow(hwnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void MainWindow::ShowRequested() {
    HWND hwnd = window_.Get();
    if (!hwnd) return;
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    ::UpdateWindow(hwnd);
}

void MainWindow::CloseRequested() {
    window_.Reset();
}

// --- what the user does ---

LRESULT CALLBACK MainWindow::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = Window(hwnd);
    }
    auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // No exception may cross the system's frames: one that a handler lets through is shown in
    // the application's error box, and the program goes on.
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

LRESULT MainWindow::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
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
        case WM_ERASEBKGND: {
            RECT all;
            ::GetClientRect(hwnd, &all);
            ::FillRect(reinterpret_cast<HDC>(wParam), &all, brushes_.Get(BackdropOf(0)));
            return 1;
        }
        case WM_SETCURSOR:
            if (shownCursor_ != model::Cursor::HourGlass) break;
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        case WM_CLOSE:
            // The model decides; it asks the view to go away when the window really closes.
            model_.Close();
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            window_.Release();
            controls_.clear();
            shownItems_.clear();
            break;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void MainWindow::OnCommand(int id, int code, HWND hwnd) {
    if (rendering_ || !hwnd) return;
    auto it = model_.Controls().find(id);
    if (it == model_.Controls().end()) return;
    const Control& c = it->second;
    switch (c.kind) {
        case ControlKind::Button:
        case ControlKind::CheckBox:
            if (code == BN_CLICKED) model_.UserClick(c.id);
            break;
        case ControlKind::Label:
            if (code == STN_CLICKED) model_.UserClick(c.id);
            break;
        case ControlKind::ComboBox:
            if (code == CBN_SELCHANGE) {
                model_.UserSelect(c.id, static_cast<int>(::SendMessageW(hwnd, CB_GETCURSEL, 0, 0)));
            }
            break;
        case ControlKind::Edit:
            if (code == EN_CHANGE) model_.UserEditText(c.id, WindowText(hwnd));
            break;
        default:
            break;
    }
    // Whatever the user did, the control shows what the model holds now (a refused pick or click
    // goes back). The window may be gone by now.
    auto after = model_.Controls().find(id);
    if (after != model_.Controls().end() && c.kind != ControlKind::Edit) Render(after->second);
}

LRESULT MainWindow::OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd) {
    auto it = model_.Controls().find(::GetDlgCtrlID(hwnd));
    if (it == model_.Controls().end())
        return ::DefWindowProcW(form, message, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(hwnd));
    const Control& c = it->second;
    if (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox ||
        c.kind == ControlKind::Button) {
        return ::DefWindowProcW(form, message, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(hwnd));
    }
    COLORREF back = c.background ? ToColorRef(*c.background)
                                 : BackdropOf(c.kind == ControlKind::Panel ? c.id : c.parent);
    ::SetTextColor(dc, c.textColour ? ToColorRef(*c.textColour) : ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, back);
    return reinterpret_cast<LRESULT>(brushes_.Get(back));
}

void MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    auto it = model_.Controls().find(static_cast<int>(item.CtlID));
    if (it == model_.Controls().end()) return;
    const Control& c = it->second;
    RECT box = item.rcItem;
    if (c.kind == ControlKind::Image && banner_) {
        MemoryDc source(::CreateCompatibleDC(item.hDC));
        Selection picture(source.Get(), banner_.Get());
        ::BitBlt(item.hDC, box.left, box.top, box.right - box.left, box.bottom - box.top,
                 source.Get(), 0, 0, SRCCOPY);
    } else if (c.kind == ControlKind::Shape) {
        ::FillRect(item.hDC, &box, brushes_.Get(ToColorRef(c.border)));
        ::InflateRect(&box, -c.borderWidth, -c.borderWidth);
        ::FillRect(item.hDC, &box, brushes_.Get(ToColorRef(c.fill)));
    }
}

}  // namespace dovani::win32
