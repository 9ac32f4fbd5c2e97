/*
 * Ties the database settings dialog's real window to its model. The constructor builds the form
 * and its controls from the model's description and then registers itself as the model's observer.
 * RunModal pumps messages until the model reports that it has ended. User actions such as
 * commands, keys and close requests become model calls. Model notifications about controls, the
 * form and focus are rendered back onto the windows. Controls that name their own face use one
 * font cache, and all the others use the form's.
 */
#include "platform/win32/DBConfigDialog.h"

#include <imm.h>

#include <string>

namespace dovani::win32 {

namespace {

using model::Control;
using model::ControlKind;

// Only edits and buttons take WS_TABSTOP from the model; the OK button is the default push button,
// shapes are owner-drawn for OnDrawItem, and unknown kinds become plain statics.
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

// Server names and database names are typed in Latin letters: the input method starts there.
void SwitchToHalfWidthInput(HWND edit) {
    // Without an input context the edit is left as it is.
    HIMC context = ::ImmGetContext(edit);
    if (!context) return;
    DWORD conversion = 0;
    DWORD sentence = 0;
    ::ImmGetConversionStatus(context, &conversion, &sentence);
    ::ImmSetConversionStatus(context, IME_CMODE_ALPHANUMERIC, sentence);
    ::ImmReleaseContext(edit, context);
}

}  // namespace

DBConfigDialog::DBConfigDialog(HINSTANCE instance, HWND owner, model::DBConfigWindow& model)
    : ModelWindow(instance, model.Controls()),
      owner_(owner),
      model_(model),
      formFonts_(KoreanFontFace(model.Form().fontFace), model.Form().fontBold),
      labelFonts_(KoreanFontFace(model[model::DBIPLabel].fontFace.value_or(model.Form().fontFace)),
                  model.Form().fontBold) {
    // The class has to be registered before CreateForm creates a window of it.
    RegisterFormClass(instance_, ClassName, nullptr);
    CreateForm();
    // Creation order is the tab order the dialog keys follow; the shape goes under the rest.
    for (const auto id : model_.TabOrder()) CreateControl(model_[id]);
    // Any control not in the tab order is created afterwards, in the map's order; those already
    // created are skipped.
    for (const auto& [id, control] : model_.Controls()) {
        if (!ControlWindow(id)) CreateControl(control);
    }
    ::SetWindowPos(ControlWindow(model::BackShape), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The observer is set last, so no notification reaches the dialog before all of its windows
    // exist.
    model_.SetObserver(this);
}

DBConfigDialog::~DBConfigDialog() {
    // Cleared first so that no model notification arrives while the window is being torn down; the
    // window is destroyed explicitly while fonts and brushes still exist.
    model_.SetObserver(nullptr);
    window_.Reset();
}

void DBConfigDialog::CreateForm() {
    const auto& form = model_.Form();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // Without an owner the dialog is centred on the whole primary screen.
    RECT around{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (owner_) ::GetWindowRect(owner_, &around);
    CreateFormWindow(ClassName, form.caption, style, exStyle,
                     CentredFrame(form.clientWidth, form.clientHeight, style, exStyle, around),
                     owner_);
}

void DBConfigDialog::CreateControl(const Control& c) {
    // Only a child that was actually created gets rendered.
    if (CreateChild(c, StyleOf(c), window_.Get())) Render(c);
}

HFONT DBConfigDialog::FontFor(const Control& c) {
    // The model's height is negated, so the cache treats it as a character height in pixels; a
    // height of 9, for example, becomes -9.
    const int height = -c.fontHeight.value_or(model_.Form().fontHeight);
    return c.fontFace ? labelFonts_.Get(height) : formFonts_.Get(height);
}

// --- the modal run ---

void DBConfigDialog::RunModal() {
    HWND hwnd = window_.Get();
    // Without a window the owner is never disabled, so nothing needs restoring.
    if (!hwnd) return;
    if (owner_) ::EnableWindow(owner_, FALSE);
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    ::UpdateWindow(hwnd);
    // The model is told the dialog is shown only after it is visible and in front.
    model_.Shown();
    MSG message{};
    while (!model_.Ended()) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        // On WM_QUIT the quit is posted again with its exit code, so that the outer message loop
        // also ends.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // -1 signals an error; stopping here avoids spinning on it.
        if (got < 0) break;
        // The model's keys are checked before IsDialogMessageW, which would otherwise take Enter,
        // Esc and the arrows for itself.
        if (KeyForModel(message)) continue;
        // IsWindow guards against a window that was destroyed during an earlier dispatch.
        if (::IsWindow(hwnd) && ::IsDialogMessageW(hwnd, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // The owner comes back before this window goes, so that Windows activates it and not
    // another program's window.
    if (owner_) ::EnableWindow(owner_, TRUE);
    ::ShowWindow(hwnd, SW_HIDE);
    // Activation is handed back only after the dialog has been hidden.
    if (owner_) ::SetActiveWindow(owner_);
}

bool DBConfigDialog::KeyForModel(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    HWND hwnd = window_.Get();
    // Only keys aimed at the dialog or one of its children are considered.
    if (message.hwnd != hwnd && !::IsChild(hwnd, message.hwnd)) return false;
    const auto key = static_cast<int>(message.wParam);
    if (key != VK_RETURN && key != VK_ESCAPE && key != VK_UP && key != VK_DOWN) return false;
    if (key == VK_ESCAPE) {
        // Esc goes to the model as a key on the Cancel button, whichever control has focus.
        model_.UserKeyDown(model::CancelButton, model::Key::Escape);
        return true;
    }
    const int id = ::GetDlgCtrlID(message.hwnd);
    // Keys on the form itself or on an id unknown to the model fall through to normal handling;
    // otherwise the model's answer decides whether the key is consumed.
    if (message.hwnd == hwnd || !Find(id)) return false;
    return model_.UserKeyDown(static_cast<model::ControlId>(id), static_cast<model::Key>(key));
}

// --- rendering the model ---

void DBConfigDialog::ControlChanged(model::ControlId id) {
    // Ids the model does not know are ignored.
    if (const Control* c = Find(id)) Render(*c);
}

void DBConfigDialog::FormChanged() {
    // Before the window exists there is nothing to render.
    if (!window_.Get()) return;
    RenderCaption(model_.Form().caption);
    // The connection test keeps the thread from any WM_SETCURSOR until it is over.
    ApplyCursor(model_.Form().cursor);
}

void DBConfigDialog::FocusChanged(model::ControlId id) {
    HWND hwnd = ControlWindow(id);
    // Already-focused controls are skipped, so no extra EN_SETFOCUS or BN_SETFOCUS goes back into
    // UserFocus.
    if (!hwnd || ::GetFocus() == hwnd) return;
    ::SetFocus(hwnd);
}

// --- what the user does ---

LRESULT DBConfigDialog::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // Coming back (after a box, or from another program) the focus returns to where it
            // was, as in any dialog, instead of resting on the dialog itself.
            if (LOWORD(wParam) != WA_INACTIVE) {
                HWND focus = ControlWindow(model_.Focus());
                // A disabled control is not given focus, and the message is still answered as
                // handled.
                if (focus && ::IsWindowEnabled(focus)) ::SetFocus(focus);
                return 0;
            }
            break;
        case DM_GETDEFID:
            // Tells the dialog manager that the OK button is the default push button.
            return MAKELRESULT(model::OKButton, DC_HASDEFID);
        case WM_CLOSE:
            // The model asks first; the modal loop ends once it has ended.
            model_.UserClose();
            // Returning without calling DefWindowProcW keeps the window from being destroyed; the
            // model alone decides whether the dialog ends.
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

COLORREF DBConfigDialog::FormColour() const {
    return ToColorRef(model_.Form().colour);
}

void DBConfigDialog::OnCommand(int id, int code, HWND hwnd) {
    // While rendering_ is set, notifications are ignored, so text put into a control by Render is
    // not reported back as typing; a null hwnd means the command did not come from a control.
    if (rendering_ || !hwnd) return;
    const Control* found = Find(id);
    if (!found) return;
    const auto control = static_cast<model::ControlId>(id);
    const Control& c = *found;
    if (c.kind == ControlKind::Edit) {
        if (code == EN_SETFOCUS) {
            model_.UserFocus(control);
            if (c.halfWidthInput) SwitchToHalfWidthInput(hwnd);
        } else if (code == EN_CHANGE) {
            // The model may store a different text than the one typed, so the edit is compared
            // against the model afterwards.
            model_.UserEditText(control, WindowText(hwnd));
            // A text the model cut short shows as the model holds it.
            if (WindowText(hwnd) != model_[control].caption) Render(model_[control]);
        }
    } else if (c.kind == ControlKind::Button) {
        // Focus and click are checked separately, and each reaches the model on its own
        // notification.
        if (code == BN_SETFOCUS) model_.UserFocus(control);
        if (code == BN_CLICKED) model_.UserClick(control);
    }
}

LRESULT DBConfigDialog::OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd) {
    const Control* label = Find(::GetDlgCtrlID(hwnd));
    // Anything that is not a model label is handled here: buttons get the form-coloured brush and
    // everything else the default colours.
    if (!label || label->kind != ControlKind::Label) {
        if (message == WM_CTLCOLORBTN) {
            // The corners round a button show the dialog's colour.
            ::SetBkColor(dc, ToColorRef(model_.Form().colour));
            // The brush comes from the cache, so it is still alive after the message has been
            // answered.
            return reinterpret_cast<LRESULT>(brushes_.Get(ToColorRef(model_.Form().colour)));
        }
        return ::DefWindowProcW(form, message, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(hwnd));
    }
    // A label with no background of its own uses the form's colour.
    return LabelColours(dc, *label, ToColorRef(label->background.value_or(model_.Form().colour)));
}

void DBConfigDialog::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const Control* shape = Find(static_cast<int>(item.CtlID));
    // Only controls the model marks as shapes are drawn here.
    if (shape && shape->kind == ControlKind::Shape) DrawShape(item, *shape);
}

}  // namespace dovani::win32
