#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/ShellLinks.h"

namespace dovani::sim {

// Shell links on the simulated PC: a saved link is a file of the simulated file system that keeps
// the link's fields, so it can be replaced, held open, deleted and read back like any file.
class SimShellLinks final : public platform::ShellLinks {
  public:
    explicit SimShellLinks(platform::FileSystem& files) : files_(files) {}

    // The shell's folders start as Windows 7 has them; an empty path makes the query fail.
    void SetFolderPath(platform::ShellFolder folder, std::wstring path) {
        folders_[folder] = std::move(path);
    }
    // The shell cannot make link objects (a broken shell registration).
    void SetCreateFails(bool fails) { createFails_ = fails; }

    std::unique_ptr<platform::ShellLink> Create() override;
    std::optional<platform::ShellLinkFields> Read(const std::wstring& linkFile) override;
    std::wstring FolderPath(platform::ShellFolder folder) override;

  private:
    platform::FileSystem& files_;
    std::map<platform::ShellFolder, std::wstring> folders_{
        {platform::ShellFolder::CommonDesktop, L"C:\\Users\\Public\\Desktop"},
        {platform::ShellFolder::CommonPrograms,
         L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"}};
    bool createFails_ = false;
};

}  // namespace dovani::sim
