/*
 * Builds the installer's form and its child controls from a model::WindowModel, keeps them showing
 * what the model holds, and turns user input into model calls. The constructor registers the
 * window classes, creates the form and then the controls, and only then becomes the model's
 * observer. The destructor stops observing before the window goes. Model changes arrive through
 * ControlChanged and FormChanged and are drawn by Render. User commands become UserClick,
 * UserSelect or UserEditText, after which the control is drawn again from the model. Backgrounds
 * are found by walking up the chain of containers.
 */
#include "platform/win32/MainWindow.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/Banner.h"

namespace dovani::win32 {

namespace {

using model::Control;
using model::ControlKind;

constexpr const wchar_t* kPanelClass = L"TPanel";

// Panels pass what their children tell them on to the form, which knows the model.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // GA_ROOT reaches the form even when panels are nested inside panels.
    HWND form = ::GetAncestor(hwnd, GA_ROOT);
    switch (message) {
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            // The form's handlers look the control up by the child window in lParam, so controls
            // inside panels behave like direct children of the form.
            return ::SendMessageW(form, message, wParam, lParam);
        case WM_ERASEBKGND: {
            // The panel asks the form for the brush it would give a static control, passing its
            // own window; OnControlColour then picks the panel's own backdrop. Returning 1 reports
            // the background as erased.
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

// Images and shapes are owner-drawn and so reach OnDrawItem. SS_NOTIFY lets a label send
// STN_CLICKED. BS_CHECKBOX, unlike an auto check box, never toggles itself, so only RenderContent
// sets its mark.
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
    // Reached only for a kind outside the switch, which then becomes a plain static.
    return {L"STATIC", 0, 0};
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, model::WindowModel& model)
    : ModelWindow(instance, model.Controls()),
      model_(model),
      fonts_(KoreanFontFace(model.Form().fontFace), model.Form().fontBold),
      banner_(MakeBanner(instance, fonts_.Face(), model[model::ControlId::TitleImage].width,
                         model[model::ControlId::TitleImage].height)) {
    // The classes must exist before any window uses them. Observing starts last, so no model
    // notice arrives before the controls exist.
    RegisterFormClass(instance_, ClassName, ::LoadIconW(instance, MAKEINTRESOURCEW(1)));
    RegisterWindowClass(instance_, kPanelClass, PanelProc, nullptr);
    CreateForm();
    CreateControls();
    model_.SetObserver(this);
}

MainWindow::~MainWindow() {
    // Stops the model from calling into the view while it is being torn down.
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
    // The rectangle starts as the whole screen and is replaced by the work area that excludes the
    // taskbar.
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Frame frame = CentredFrame(form.clientWidth, form.clientHeight, style, exStyle, work);
    // A form that is not centred keeps the computed size, but the system picks its position.
    if (!form.centred) frame.x = frame.y = CW_USEDEFAULT;
    CreateFormWindow(ClassName, form.caption, style, exStyle, frame, nullptr);
}

void MainWindow::CreateControls() {
    // Parents come before their children in ID order.
    for (const auto& [id, control] : model_.Controls()) CreateControl(control);
    // A new child window goes under its siblings; pictures and shapes are backdrops, so they go
    // under everything beside them once all exist.
    for (const auto& [id, control] : model_.Controls()) {
        // Runs only after every control exists, so nothing created later can end up beneath a
        // backdrop.
        if (control.kind != ControlKind::Image && control.kind != ControlKind::Shape) continue;
        ::SetWindowPos(ControlWindow(id), HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void MainWindow::CreateControl(const Control& c) {
    // When creation fails the control is skipped; its children then land on the form through
    // ParentOf.
    HWND hwnd = CreateChild(c, StyleOf(c), ParentOf(c));
    if (!hwnd) return;
    // A panel lies above the siblings created before it (the progress panel over the selection).
    if (c.kind == ControlKind::Panel) {
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // CB_SETMINVISIBLE sets how many rows the opened list shows at least.
    if (c.kind == ControlKind::ComboBox) ::SendMessageW(hwnd, CB_SETMINVISIBLE, c.dropDownCount, 0);
    Render(c);
}

HWND MainWindow::ParentOf(const Control& c) const {
    // Parent 0 means the form; a parent without a window also falls back to the form.
    if (c.parent == 0) return window_.Get();
    HWND parent = ControlWindow(c.parent);
    return parent ? parent : window_.Get();
}

HFONT MainWindow::FontFor(const Control& c) {
    const int height = c.fontHeight.value_or(model_.Form().fontHeight);
    // A fixed-size label is exactly as high as its font: the whole cell has to fit in it.
    const bool fixedLabel = c.kind == ControlKind::Label && !c.autoSize;
    // The sign of the height goes to the font cache, for example 12 for a fixed label and -12 for
    // any other control.
    return fonts_.Get(fixedLabel ? height : -height);
}

// The colour comes from, in order: the form's colour for 0, the container's own background, the
// fill of its first Shape child, and then the container's own parent. For example, a panel with no
// background and a white-filled shape inside it takes white.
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
    if (const Control* c = Find(id)) Render(*c);
}

void MainWindow::RenderContent(const Control& c, HWND hwnd) {
    if (c.kind == ControlKind::CheckBox) {
        ::SendMessageW(hwnd, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (c.kind == ControlKind::ComboBox) {
        RenderItems(c, hwnd);
    } else if (c.kind == ControlKind::ProgressBar) {
        ::SendMessageW(hwnd, PBM_SETRANGE32, c.minimum, c.maximum);
        ::SendMessageW(hwnd, PBM_SETPOS, c.position, 0);
    }
}

void MainWindow::RenderItems(const Control& c, HWND hwnd) {
    // shownItems_ holds the list last sent to each combo box, so the items are only rebuilt when
    // the model's list differs; Forget empties it.
    auto& shown = shownItems_[c.id];
    if (shown != c.items) {
        ::SendMessageW(hwnd, CB_RESETCONTENT, 0, 0);
        for (const auto& item : c.items) {
            ::SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        shown = c.items;
    }
    // The selection is set only when it differs from the model's.
    if (::SendMessageW(hwnd, CB_GETCURSEL, 0, 0) != c.itemIndex) {
        ::SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(c.itemIndex), 0);
    }
}

SIZE MainWindow::SizeOf(const Control& c, HWND hwnd) {
    if (c.kind != ControlKind::ComboBox) return ModelWindow::SizeOf(c, hwnd);
    // A combo box's window reaches down over its opened list.
    const auto row = static_cast<int>(::SendMessageW(hwnd, CB_GETITEMHEIGHT, 0, 0));
    // For example, height 21, rows of 16 and a drop-down count of 8 give a window 21 + 128 + 4 =
    // 153 high.
    return {c.width, c.height + row * c.dropDownCount + 4};
}

void MainWindow::FormChanged() {
    HWND hwnd = window_.Get();
    if (!hwnd) return;
    const auto& form = model_.Form();
    RenderCaption(form.caption);
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    // Only WS_SYSMENU follows the model; SWP_FRAMECHANGED makes the system redraw the frame with
    // the new style.
    const LONG_PTR wanted = form.systemMenu ? (style | WS_SYSMENU) : (style & ~WS_SYSMENU);
    if (wanted != style) {
        ::SetWindowLongPtrW(hwnd, GWL_STYLE, wanted);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    ApplyCursor(form.cursor);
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
    // Releasing the window handle closes the form; WM_DESTROY then ends the message loop.
    window_.Reset();
}

// --- what the user does ---

LRESULT MainWindow::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The model decides; it asks the view to go away when the window really closes.
            model_.Close();
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

COLORREF MainWindow::FormColour() const {
    return BackdropOf(0);
}

void MainWindow::OnCommand(int id, int code, HWND hwnd) {
    // Commands that arrive while rendering_ is set, or that carry no control window, are ignored.
    if (rendering_ || !hwnd) return;
    const Control* found = Find(id);
    if (!found) return;
    const Control& c = *found;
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
                // The model gets the index the box now shows; if the model refuses it, the render
                // below puts the old pick back.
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
    const Control* after = Find(id);
    // Looked up again because the model call may have changed or removed the control. An edit box
    // is left showing what the user typed.
    if (after && c.kind != ControlKind::Edit) Render(*after);
}

LRESULT MainWindow::OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd) {
    const Control* found = Find(::GetDlgCtrlID(hwnd));
    if (!found)
        return ::DefWindowProcW(form, message, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(hwnd));
    const Control& c = *found;
    if (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox ||
        c.kind == ControlKind::Button) {
        // Edit boxes, combo boxes and buttons keep the system's default colours.
        return ::DefWindowProcW(form, message, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(hwnd));
    }
    COLORREF back = c.background ? ToColorRef(*c.background)
                                 : BackdropOf(c.kind == ControlKind::Panel ? c.id : c.parent);
    return LabelColours(dc, c, back);
}

void MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const Control* found = Find(static_cast<int>(item.CtlID));
    if (!found) return;
    const Control& c = *found;
    const RECT box = item.rcItem;
    // Without a banner bitmap an image draws nothing. The copy starts at the bitmap's top-left
    // corner and has the size of the item's rectangle.
    if (c.kind == ControlKind::Image && banner_) {
        MemoryDc source(::CreateCompatibleDC(item.hDC));
        Selection picture(source.Get(), banner_.Get());
        ::BitBlt(item.hDC, box.left, box.top, box.right - box.left, box.bottom - box.top,
                 source.Get(), 0, 0, SRCCOPY);
    } else if (c.kind == ControlKind::Shape) {
        DrawShape(item, c);
    }
}

}  // namespace dovani::win32
