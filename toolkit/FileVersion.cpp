/*
 * Turns a file's version resource into the two text forms the installer shows and compares.
 */
#include "toolkit/FileVersion.h"

#include <cstdio>

namespace dovani::toolkit {

std::wstring GetFileVersionString(platform::FileSystem& files, const std::wstring& fileName) {
    const auto version = files.VersionResource(fileName);
    if (!version) return {};
    wchar_t text[64];
    std::swprintf(text, 64, L"%.04d.%.02d.%.02d.%d", version->major, version->minor,
                  version->release, version->build);
    return text;
}

std::wstring GetFileMajorMinorVersion(platform::FileSystem& files, const std::wstring& fileName) {
    // Checked first, since a missing file would otherwise fall through to the all-ones default
    // below.
    if (!files.FileExists(fileName)) return {};
    // Without a version resource the high word of the version reads as all ones.
    const auto version = files.VersionResource(fileName).value_or(
        platform::FileVersion{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    return std::to_wstring(version.major) + L"." + std::to_wstring(version.minor);
}

}  // namespace dovani::toolkit
