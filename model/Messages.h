#pragma once

#include <string>

#include "model/WindowModel.h"
#include "platform/Dialogs.h"

namespace dovani::model {

// The window caption that titles every box: "DovaniPOS %s Setup" filled with the product key.
std::wstring SetupCaption();

// The three message boxes and the progress line through which the installer talks to the user.
class Messages {
  public:
    Messages(platform::Dialogs& dialogs, WindowModel& window)
        : dialogs_(dialogs), window_(window) {}

    void ShowInformation(const std::wstring& text);
    void ShowError(const std::wstring& text);
    bool ShowConfirmation(const std::wstring& text);
    // Sets the progress line and paints it at once, while the thread stays busy.
    void ShowProgress(const std::wstring& text);

  private:
    platform::Dialogs& dialogs_;
    WindowModel& window_;
};

}  // namespace dovani::model
