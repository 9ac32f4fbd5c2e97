#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/WindowModel.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/ModelWindow.h"

namespace dovani::win32 {

// The installer's real window: renders the window model and turns what the user does into model
// calls. A click on a check box asks the model, and the box shows what the model then says.
class MainWindow final : public ModelWindow, public model::WindowObserver {
  public:
    static constexpr const wchar_t* ClassName = L"TSetupMainForm";

    // Creates the window and its controls, hidden; the model shows it.
    MainWindow(HINSTANCE instance, model::WindowModel& model);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    void ControlChanged(model::ControlId id) override;
    void FormChanged() override;
    void RepaintNow(model::ControlId id) override;
    void ShowRequested() override;
    void CloseRequested() override;

  private:
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    HFONT FontFor(const model::Control& control) override;
    void RenderContent(const model::Control& control, HWND hwnd) override;
    SIZE SizeOf(const model::Control& control, HWND hwnd) override;
    void Forget() override { shownItems_.clear(); }

    void CreateForm();
    void CreateControls();
    void CreateControl(const model::Control& control);
    HWND ParentOf(const model::Control& control) const;
    void RenderItems(const model::Control& control, HWND hwnd);

    COLORREF FormColour() const override;
    void OnCommand(int id, int code, HWND hwnd) override;
    LRESULT OnControlColour(HWND form, UINT message, HDC dc, HWND hwnd) override;
    void OnDrawItem(const DRAWITEMSTRUCT& item) override;

    COLORREF BackdropOf(int containerId) const;

    model::WindowModel& model_;
    FontCache fonts_;
    Bitmap banner_;
    std::map<int, std::vector<std::wstring>> shownItems_;
};

}  // namespace dovani::win32
