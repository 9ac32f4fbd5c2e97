#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProfileFiles.h"
#include "platform/SystemInfo.h"

namespace dovani::sim {

// Profile files on the simulated PC, read and written with the Windows profile rules. A file is
// text in the system code page, or UTF-16 or UTF-8 after a byte order mark; a rewrite keeps its
// encoding, its comments and the order of its lines.
class SimProfileFiles final : public platform::ProfileFiles {
  public:
    SimProfileFiles(platform::FileSystem& files, platform::SystemInfo& system)
        : files_(files), system_(system) {}

    std::vector<std::wstring> ReadKeyNames(const std::wstring& file,
                                           const std::wstring& section) override;
    std::wstring ReadString(const std::wstring& file, const std::wstring& section,
                            const std::wstring& key, const std::wstring& defaultValue) override;
    bool WriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) override;

  private:
    enum class Encoding { CodePage, Utf16, Utf8 };
    struct Text {
        Encoding encoding = Encoding::CodePage;
        std::vector<std::wstring> lines;
    };

    std::optional<Text> Load(const std::wstring& file);
    bool Store(const std::wstring& file, const Text& text);

    platform::FileSystem& files_;
    platform::SystemInfo& system_;
};

}  // namespace dovani::sim
