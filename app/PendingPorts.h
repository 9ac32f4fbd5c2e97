/*
 * Implements the shell-link, COM-library and profile-file ports with no work behind them, so every
 * caller gets an outcome it can test for instead of a result.
 */
#pragma once

#include "platform/ComLibraries.h"
#include "platform/PlatformError.h"
#include "platform/ProfileFiles.h"
#include "platform/ShellLinks.h"

namespace dovani::app {

// Stand-ins for ports whose Windows adapters this build does not have yet: every use fails.
class NoShellLinks final : public platform::ShellLinks {
  public:
    std::unique_ptr<platform::ShellLink> Create() override {
        // Creation throws instead of returning null, so a caller that goes on to use the link
        // meets a PlatformError, not a null pointer.
        throw platform::PlatformError(L"Shell links are not available in this build.");
    }
    std::optional<platform::ShellLinkFields> Read(const std::wstring&) override {
        return std::nullopt;
    }
    std::wstring FolderPath(platform::ShellFolder) override { return {}; }
};

class NoComLibraries final : public platform::ComLibraries {
  public:
    std::unique_ptr<platform::ComLibrary> Load(const std::wstring&) override { return nullptr; }
};

class NoProfileFiles final : public platform::ProfileFiles {
  public:
    std::vector<std::wstring> ReadKeyNames(const std::wstring&, const std::wstring&) override {
        return {};
    }
    std::wstring ReadString(const std::wstring&, const std::wstring&, const std::wstring&,
                            const std::wstring& defaultValue) override {
        // Returning the caller's default makes every read look like a missing key or file, and
        // every write reports failure.
        return defaultValue;
    }
    bool WriteString(const std::wstring&, const std::wstring&, const std::wstring&,
                     const std::wstring&) override {
        return false;
    }
};

}  // namespace dovani::app
