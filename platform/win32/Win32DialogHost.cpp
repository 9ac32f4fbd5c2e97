#include "platform/win32/Win32DialogHost.h"

#include "platform/win32/DBConfigDialog.h"

namespace dovani::win32 {

namespace {

// The boxes belong to the dialog while it is open, and to the main window again afterwards.
class BoxOwner {
  public:
    BoxOwner(Win32Dialogs& boxes, HWND during, HWND after) : boxes_(boxes), after_(after) {
        boxes_.SetOwner(during);
    }
    BoxOwner(const BoxOwner&) = delete;
    BoxOwner& operator=(const BoxOwner&) = delete;
    ~BoxOwner() { boxes_.SetOwner(after_); }

  private:
    Win32Dialogs& boxes_;
    HWND after_;
};

}  // namespace

void Win32DialogHost::ShowModal(model::DBConfigWindow& dialog) {
    DBConfigDialog view(instance_, owner_, dialog);
    BoxOwner owner(boxes_, view.Handle(), owner_);
    view.RunModal();
}

}  // namespace dovani::win32
