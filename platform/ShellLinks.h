#pragma once

#include <memory>
#include <optional>
#include <string>

namespace dovani::platform {

// What a shell link (a ".lnk" shortcut) carries.
struct ShellLinkFields {
    std::wstring description;
    std::wstring path;  // the target as written, without expansion
    std::wstring arguments;
    std::wstring workingDirectory;
};

// The shell's folders that links go to (their CSIDL numbers).
enum class ShellFolder { CommonPrograms = 23, CommonDesktop = 25 };

// One shell link object, filled in and then saved under one or more file names.
class ShellLink {
  public:
    virtual ~ShellLink() = default;
    virtual bool SetDescription(const std::wstring& text) = 0;
    virtual bool SetPath(const std::wstring& path) = 0;
    virtual bool SetArguments(const std::wstring& arguments) = 0;
    virtual bool SetWorkingDirectory(const std::wstring& folder) = 0;
    // Writes the link file, replacing one of that name; false (with the last-error code set)
    // when it cannot be written.
    virtual bool Save(const std::wstring& linkFile) = 0;
};

// Shell links and the shell's folders for them.
class ShellLinks {
  public:
    virtual ~ShellLinks() = default;
    // A new, empty link object. Raises PlatformError when the shell cannot make one.
    virtual std::unique_ptr<ShellLink> Create() = 0;
    // The fields of a saved link; empty when the file is missing or not a link.
    virtual std::optional<ShellLinkFields> Read(const std::wstring& linkFile) = 0;
    // The folder's current path as the shell reports it (no trailing backslash added); empty when
    // the shell has none.
    virtual std::wstring FolderPath(ShellFolder folder) = 0;
};

}  // namespace dovani::platform
