// The system's font table on a real Windows: the fonts folder, adding a font file, the broadcast.
#include <gtest/gtest.h>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Fonts.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32::test {
namespace {

// A TrueType font from the Linux side of the Wine machine (Debian's fonts-nanum).
const wchar_t* const kLinuxFont = L"Z:\\usr\\share\\fonts\\truetype\\nanum\\NanumGothic.ttf";

TEST(FontsTest, TheFontsFolderExists) {
    const std::wstring folder = Win32Fonts().FontsFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(Win32FileSystem().DirectoryExists(folder)) << folder;
}

TEST(FontsTest, AFontFileIsAddedAndAMissingOneIsNot) {
    Win32Fonts fonts;
    EXPECT_FALSE(fonts.AddFontResource(L"no-such-font-file.ttc"));
    if (::GetFileAttributesW(kLinuxFont) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no Nanum font on this machine";
    }
    ASSERT_TRUE(fonts.AddFontResource(kLinuxFont));
    fonts.BroadcastFontChange();        // posted: returns without waiting for any window
    ::RemoveFontResourceW(kLinuxFont);  // Wine reports this as failed; nothing depends on it
}

}  // namespace
}  // namespace dovani::win32::test
