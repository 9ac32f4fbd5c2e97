/*
 * Simulates shell link objects by storing their four fields in a plain file. Create hands out a
 * link that collects fields in memory until Save encodes and writes them through the file system;
 * Read decodes such a file back. Encode and Decode define the format: the mark, then each field as
 * little-endian 16-bit units ending in a zero unit.
 */
#include "platform/sim/SimShellLinks.h"

#include <array>
#include <vector>

#include "platform/PlatformError.h"

namespace dovani::sim {

namespace {

// The file holds a mark and the four fields as UTF-16 units, each field ended by a zero unit.
const std::string kMark = "SIMLNK";

// Low byte first, then high byte; the two zero bytes end the field.
void AppendUnits(std::string& bytes, const std::wstring& text) {
    for (wchar_t c : text) {
        const auto unit = static_cast<std::uint16_t>(c);
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append(2, '\0');
}

std::string Encode(const platform::ShellLinkFields& f) {
    std::string bytes = kMark;
    for (const auto* field : {&f.description, &f.path, &f.arguments, &f.workingDirectory}) {
        AppendUnits(bytes, *field);
    }
    return bytes;
}

// Each zero unit closes a field and opens the next, so four fields leave exactly five entries with
// the last one empty. Example: mark, "a", 0, 0, 0, 0 gives ["a", "", "", "", ""] and succeeds; a
// fifth zero or trailing units fail. A final odd byte is skipped by the loop bound.
std::optional<platform::ShellLinkFields> Decode(const std::string& bytes) {
    if (bytes.rfind(kMark, 0) != 0) return std::nullopt;
    std::vector<std::wstring> fields(1);
    for (std::size_t i = kMark.size(); i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                               static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == 0) {
            fields.emplace_back();
        } else {
            fields.back().push_back(unit);
        }
    }
    if (fields.size() != 5 || !fields.back().empty()) return std::nullopt;
    return platform::ShellLinkFields{fields[0], fields[1], fields[2], fields[3]};
}

class SimShellLink final : public platform::ShellLink {
  public:
    explicit SimShellLink(platform::FileSystem& files) : files_(files) {}

    bool SetDescription(const std::wstring& text) override {
        return Set(fields_.description, text);
    }
    bool SetPath(const std::wstring& path) override { return Set(fields_.path, path); }
    bool SetArguments(const std::wstring& arguments) override {
        return Set(fields_.arguments, arguments);
    }
    bool SetWorkingDirectory(const std::wstring& folder) override {
        return Set(fields_.workingDirectory, folder);
    }
    bool Save(const std::wstring& linkFile) override {
        return files_.WriteBytes(linkFile, Encode(fields_));
    }

  private:
    static bool Set(std::wstring& field, const std::wstring& value) {
        field = value;
        return true;
    }

    platform::FileSystem& files_;
    platform::ShellLinkFields fields_;
};

}  // namespace

std::unique_ptr<platform::ShellLink> SimShellLinks::Create() {
    // Thrown in place of returning an object, as when the shell class cannot be made.
    if (createFails_) throw platform::PlatformError(L"클래스가 등록되지 않았습니다.");
    return std::make_unique<SimShellLink>(files_);
}

std::optional<platform::ShellLinkFields> SimShellLinks::Read(const std::wstring& linkFile) {
    // A missing file gives no fields without reading; unreadable bytes or a bad format also give
    // none.
    const auto bytes = files_.FileExists(linkFile) ? files_.ReadBytes(linkFile) : std::nullopt;
    return bytes ? Decode(*bytes) : std::nullopt;
}

std::wstring SimShellLinks::FolderPath(platform::ShellFolder folder) {
    const auto found = folders_.find(folder);
    // An unknown folder gives an empty path.
    return found == folders_.end() ? std::wstring{} : found->second;
}

}  // namespace dovani::sim
