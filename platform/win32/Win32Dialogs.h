#pragma once

#include "platform/Dialogs.h"

namespace dovani::win32 {

// Message boxes and the shell's folder browser, owned by the main window once it exists.
class Win32Dialogs final : public platform::Dialogs {
  public:
    // The window (HWND) that owns every box from now on; null for none.
    void SetOwner(void* hwnd) { owner_ = hwnd; }

    int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags) override;
    std::optional<std::wstring> BrowseForFolder(const std::wstring& title,
                                                const std::wstring& initialFolder) override;

  private:
    void* owner_ = nullptr;
};

}  // namespace dovani::win32
