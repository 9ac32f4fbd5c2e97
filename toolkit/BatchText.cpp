/*
 * Builds the quoted batch form of a path, or nothing when the path cannot be carried.
 */
#include "toolkit/BatchText.h"

namespace dovani::toolkit {

std::optional<std::wstring> QuotedForBatch(platform::SystemInfo& system, const std::wstring& path) {
    for (const wchar_t c : path) {
        if (c == L'"' || c < 0x20 || c == 0x7F) return std::nullopt;
    }
    // A round trip through the system code page that changes the path means that some character
    // cannot be held.
    if (system.FromSystemCodePage(system.ToSystemCodePage(path)) != path) return std::nullopt;
    std::wstring quoted = L"\"";
    for (const wchar_t c : path) {
        quoted += c;
        // For example "50%" becomes "50%%", which cmd reads back as "50%".
        if (c == L'%') quoted += L'%';
    }
    return quoted + L"\"";
}

}  // namespace dovani::toolkit
