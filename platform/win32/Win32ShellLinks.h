#pragma once

#include "platform/ShellLinks.h"

namespace dovani::win32 {

// The shell's link object (CLSID_ShellLink) through IShellLinkW, written and read through its
// IPersistFile. The thread must be in a COM apartment.
class Win32ShellLinks final : public platform::ShellLinks {
  public:
    std::unique_ptr<platform::ShellLink> Create() override;
    std::optional<platform::ShellLinkFields> Read(const std::wstring& linkFile) override;
    std::wstring FolderPath(platform::ShellFolder folder) override;
};

}  // namespace dovani::win32
