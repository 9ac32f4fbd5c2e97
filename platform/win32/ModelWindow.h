#pragma once

#include <map>
#include <string>

#include "model/Control.h"
#include "model/WindowModel.h"
#include "platform/win32/Gdi.h"

namespace dovani::win32 {

COLORREF ToColorRef(const model::Colour& c);
std::wstring WindowText(HWND hwnd);
// Registers a window class with the arrow cursor; registering it again fails harmlessly.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* className, WNDPROC proc, HICON icon);

// The window class and styles of one control's child window.
struct ChildStyle {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

// Where a form goes on the screen: its frame round the model's client size.
struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the installer's real windows share: a form whose window procedure hands each message to
// the object that owns the window, one child window per control of the model (the control's ID is
// the child's ID), and the rendering that every kind of control has in common. The model is the
// truth: the view only shows it and reports what the user does.
class ModelWindow {
  public:
    ModelWindow(const ModelWindow&) = delete;
    ModelWindow& operator=(const ModelWindow&) = delete;
    virtual ~ModelWindow() = default;

    HWND Handle() const { return window_.Get(); }

  protected:
    ModelWindow(HINSTANCE instance, const std::map<int, model::Control>& controls)
        : instance_(instance), controls_(controls) {}

    // Registers a form class whose window procedure is the owning object's OnMessage.
    static void RegisterFormClass(HINSTANCE instance, const wchar_t* className, HICON icon);
    // The frame for a client area of the given size, centred on `around`.
    static Frame CentredFrame(int clientWidth, int clientHeight, DWORD style, DWORD exStyle,
                              const RECT& around);
    void CreateFormWindow(const wchar_t* className, const std::wstring& caption, DWORD style,
                          DWORD exStyle, const Frame& frame, HWND owner);
    // The child window of a control, with its font; the caller renders it once it is set up.
    HWND CreateChild(const model::Control& c, const ChildStyle& kind, HWND parent);

    const model::Control* Find(int id) const;
    HWND ControlWindow(int id) const;

    // Brings a control's child window into line with the model.
    void Render(const model::Control& c);
    void RenderCaption(const std::wstring& caption);
    void ApplyCursor(model::Cursor wanted);
    // The hourglass stays while the model is busy; true when the message was used.
    bool KeepHourGlass() const;

    void FillClient(HWND hwnd, HDC dc, COLORREF colour);
    LRESULT LabelColours(HDC dc, const model::Control& c, COLORREF back);
    void DrawShape(const DRAWITEMSTRUCT& item, const model::Control& c);

    // The messages every form handles alike go to these; any other goes to OnMessage.
    virtual COLORREF FormColour() const = 0;
    virtual void OnCommand(int id, int code, HWND hwnd) = 0;
    virtual LRESULT OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd) = 0;
    virtual void OnDrawItem(const DRAWITEMSTRUCT& item) = 0;
    virtual LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual HFONT FontFor(const model::Control& c) = 0;
    // What a kind of control shows beyond its text, its place and its state.
    virtual void RenderContent(const model::Control&, HWND) {}
    // The size a control takes on screen: an auto-sized label fits its text.
    virtual SIZE SizeOf(const model::Control& c, HWND hwnd);
    // The window is gone: what the view kept of it goes too.
    virtual void Forget() {}

    HINSTANCE instance_;
    Window window_;
    BrushCache brushes_;
    // True while the view itself causes notifications, which are not the user's doing.
    bool rendering_ = false;

  private:
    static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Place(const model::Control& c, HWND hwnd);

    const std::map<int, model::Control>& controls_;
    std::map<int, HWND> children_;
    model::Cursor shownCursor_ = model::Cursor::Default;
};

}  // namespace dovani::win32
