/*
 * Looks up the system fonts folder, adds a font file to the system's font table, and tells every
 * top-level window that the fonts changed without waiting for their replies.
 */
#include "platform/win32/Win32Fonts.h"

#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

std::wstring Win32Fonts::FontsFolder() {
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, path, CSIDL_FONTS, FALSE)) return {};
    return path;
}

bool Win32Fonts::AddFontResource(const std::wstring& file) {
    return ::AddFontResourceW(file.c_str()) != 0;
}

void Win32Fonts::BroadcastFontChange() {
    ::SendNotifyMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

}  // namespace dovani::win32
