// The two texts of a file's version resource.
#include <gtest/gtest.h>

#include "tests/host/support/SimTestSupport.h"
#include "toolkit/FileVersion.h"

namespace dovani::test {
namespace {

TEST(FileVersion, BothTextsFollowTheirLayouts) {
    // One simulated PC serves every case; each case adds its own file path.
    sim::SimPc pc(sim::WindowsPreset::Win7x86);
    // The full text pads the first field to four digits and the second and third to two, leaving
    // the fourth unpadded; the short text is the first two fields without padding. A file with no
    // version resource gives an empty full text but 65535.65535 as its short text.
    const struct {
        const wchar_t* file;
        std::optional<platform::FileVersion> version;
        const wchar_t* full;
        const wchar_t* majorMinor;
    } cases[] = {
        {L"C:\\V\\a.dll", platform::FileVersion{1, 2, 3, 4}, L"0001.02.03.4", L"1.2"},
        {L"C:\\V\\sqlcmd.exe", platform::FileVersion{2009, 100, 1600, 1}, L"2009.100.1600.1",
         L"2009.100"},
        {L"C:\\V\\kernel32.dll", platform::FileVersion{10, 0, 2600, 1}, L"0010.00.2600.1", L"10.0"},
        {L"C:\\V\\msi.dll", platform::FileVersion{4, 5, 6001, 22159}, L"0004.05.6001.22159",
         L"4.5"},
        {L"C:\\V\\max.dll", platform::FileVersion{65535, 65535, 65535, 65535},
         L"65535.65535.65535.65535", L"65535.65535"},
        {L"C:\\V\\readme.txt", std::nullopt, L"", L"65535.65535"},
    };
    for (const auto& c : cases) {
        pc.files.AddFile(c.file, {.contents = "MZ", .version = c.version});
        SCOPED_TRACE(std::string(c.file, c.file + std::wcslen(c.file)));
        EXPECT_EQ(toolkit::GetFileVersionString(pc.files, c.file), c.full);
        EXPECT_EQ(toolkit::GetFileMajorMinorVersion(pc.files, c.file), c.majorMinor);
    }
    // A file that does not exist gives empty text from both functions, unlike an existing file
    // without a version.
    EXPECT_EQ(toolkit::GetFileVersionString(pc.files, L"C:\\V\\missing.dll"), L"");
    EXPECT_EQ(toolkit::GetFileMajorMinorVersion(pc.files, L"C:\\V\\missing.dll"), L"");
}

}  // namespace
}  // namespace dovani::test
