#pragma once

#include <map>

#include "model/DBConfigWindow.h"
#include "platform/win32/Gdi.h"

namespace dovani::win32 {

// The database settings dialog's real window: renders the dialog model, owned by the main
// window, and turns what the user does into model calls. Its controls carry the model's IDs.
class DBConfigDialog final : public model::DBConfigObserver {
  public:
    static constexpr const wchar_t* ClassName = L"TSetupDBConfigForm";

    // Creates the dialog and its controls, hidden, centred on the owner.
    DBConfigDialog(HINSTANCE instance, HWND owner, model::DBConfigWindow& model);
    DBConfigDialog(const DBConfigDialog&) = delete;
    DBConfigDialog& operator=(const DBConfigDialog&) = delete;
    ~DBConfigDialog() override;

    HWND Handle() const { return window_.Get(); }

    // Shows the dialog with its owner disabled and handles messages until the model has ended;
    // the owner is active again afterwards. A quit request on the way is passed on.
    void RunModal();

    void ControlChanged(model::ControlId id) override;
    void FormChanged() override;
    void FocusChanged(model::ControlId id) override;
    void Ended() override {}

  private:
    static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void CreateForm();
    void CreateControl(const model::Control& control);
    HWND ControlWindow(int id) const;
    void Render(const model::Control& control);
    void Place(const model::Control& control, HWND hwnd);
    HFONT FontFor(const model::Control& control);
    void ApplyCursor();
    // The keys the model handles itself (Enter, Esc and the arrows in the edits); true when used.
    bool KeyForModel(const MSG& message);

    void OnCommand(int id, int code, HWND hwnd);
    LRESULT OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd);
    void OnDrawItem(const DRAWITEMSTRUCT& item);

    HINSTANCE instance_;
    HWND owner_;
    model::DBConfigWindow& model_;
    FontCache formFonts_;
    FontCache labelFonts_;
    BrushCache brushes_;
    Window window_;
    std::map<int, HWND> controls_;
    bool rendering_ = false;
    model::Cursor shownCursor_ = model::Cursor::Default;
};

}  // namespace dovani::win32
