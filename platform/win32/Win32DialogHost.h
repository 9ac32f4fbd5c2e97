#pragma once

#include "model/DBConfigWindow.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

// Shows the installer's own dialogs modally to the main window. While one is open, the message
// boxes it asks for are its own.
class Win32DialogHost final : public model::ModalDialogHost {
  public:
    Win32DialogHost(HINSTANCE instance, HWND owner, Win32Dialogs& boxes)
        : instance_(instance), owner_(owner), boxes_(boxes) {}

    void ShowModal(model::DBConfigWindow& dialog) override;

  private:
    HINSTANCE instance_;
    HWND owner_;
    Win32Dialogs& boxes_;
};

}  // namespace dovani::win32
