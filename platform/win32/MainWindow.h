#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/WindowModel.h"
#include "platform/win32/Gdi.h"

namespace dovani::win32 {

// The installer's real window: renders the window model with one child window per control
// (the control's ID is the child's ID) and turns what the user does into model calls. The model
// is the truth: a click on a check box asks the model, and the box shows what the model then says.
class MainWindow final : public model::WindowObserver {
  public:
    static constexpr const wchar_t* ClassName = L"TSetupMainForm";

    // Creates the window and its controls, hidden; the model shows it.
    MainWindow(HINSTANCE instance, model::WindowModel& model);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    HWND Handle() const { return window_.Get(); }

    void ControlChanged(model::ControlId id) override;
    void FormChanged() override;
    void RepaintNow(model::ControlId id) override;
    void ShowRequested() override;
    void CloseRequested() override;

  private:
    static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void CreateForm();
    void CreateControls();
    void CreateControl(const model::Control& control);
    HWND ParentOf(const model::Control& control) const;
    HWND ControlWindow(int id) const;

    void Render(const model::Control& control);
    void RenderText(const model::Control& control, HWND hwnd);
    void RenderItems(const model::Control& control, HWND hwnd);
    void Place(const model::Control& control, HWND hwnd);
    void ApplyCursor();

    void OnCommand(int id, int code, HWND hwnd);
    LRESULT OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd);
    void OnDrawItem(const DRAWITEMSTRUCT& item);

    HFONT FontFor(const model::Control& control);
    COLORREF BackdropOf(int containerId) const;

    HINSTANCE instance_;
    model::WindowModel& model_;
    FontCache fonts_;
    BrushCache brushes_;
    Bitmap banner_;
    Window window_;
    std::map<int, HWND> controls_;
    std::map<int, std::vector<std::wstring>> shownItems_;
    bool rendering_ = false;
    model::Cursor shownCursor_ = model::Cursor::Default;
};

}  // namespace dovani::win32
