#pragma once

#include <map>

#include "model/DBConfigWindow.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/ModelWindow.h"

namespace dovani::win32 {

// The database settings dialog's real window: renders the dialog model, owned by the main
// window, and turns what the user does into model calls.
class DBConfigDialog final : public ModelWindow, public model::DBConfigObserver {
  public:
    static constexpr const wchar_t* ClassName = L"TSetupDBConfigForm";

    // Creates the dialog and its controls, hidden, centred on the owner.
    DBConfigDialog(HINSTANCE instance, HWND owner, model::DBConfigWindow& model);
    DBConfigDialog(const DBConfigDialog&) = delete;
    DBConfigDialog& operator=(const DBConfigDialog&) = delete;
    ~DBConfigDialog() override;

    // Shows the dialog with its owner disabled and handles messages until the model has ended;
    // the owner is active again afterwards. A quit request on the way is passed on.
    void RunModal();

    void ControlChanged(model::ControlId id) override;
    void FormChanged() override;
    void FocusChanged(model::ControlId id) override;
    void Ended() override {}

  private:
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    HFONT FontFor(const model::Control& control) override;

    void CreateForm();
    void CreateControl(const model::Control& control);
    // The keys the model handles itself (Enter, Esc and the arrows in the edits); true when used.
    bool KeyForModel(const MSG& message);

    COLORREF FormColour() const override;
    void OnCommand(int id, int code, HWND hwnd) override;
    LRESULT OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd) override;
    void OnDrawItem(const DRAWITEMSTRUCT& item) override;

    HWND owner_;
    model::DBConfigWindow& model_;
    FontCache formFonts_;
    FontCache labelFonts_;
};

}  // namespace dovani::win32
