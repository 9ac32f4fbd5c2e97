// The fixed file version of small libraries built with chosen versions.
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

// One parameter: a library file beside the test program and the four numbers its version resource
// is built to hold.
struct VersionedLibrary {
    const wchar_t* file;
    platform::FileVersion version;
};

class VersionResourceTest : public ::testing::TestWithParam<VersionedLibrary> {};

TEST_P(VersionResourceTest, ReadsTheFourNumbersOfTheFixedFileVersion) {
    Win32FileSystem files;
    const auto version = files.VersionResource(ProgramFolder() + L"\\" + GetParam().file);
    ASSERT_TRUE(version) << "error " << ::GetLastError();
    EXPECT_EQ(version->major, GetParam().version.major);
    EXPECT_EQ(version->minor, GetParam().version.minor);
    EXPECT_EQ(version->release, GetParam().version.release);
    EXPECT_EQ(version->build, GetParam().version.build);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, VersionResourceTest,
    ::testing::Values(VersionedLibrary{L"version_1_2_3_4.dll", {1, 2, 3, 4}},
                      VersionedLibrary{L"version_4_5_6001_22159.dll", {4, 5, 6001, 22159}},
                      VersionedLibrary{L"version_2009_100_1600_1.dll", {2009, 100, 1600, 1}}));

class NoVersionResourceTest : public TempFolderTest {
  protected:
    Win32FileSystem files;
};

TEST_F(NoVersionResourceTest, ATextFileHasNone) {
    WriteTextFile(PathOf(L"readme.txt"), "no resources in here\r\n");
    ::SetLastError(0);
    EXPECT_FALSE(files.VersionResource(PathOf(L"readme.txt")));
    EXPECT_NE(::GetLastError(), 0u);
}

TEST_F(NoVersionResourceTest, AMissingFileHasNoneAndSaysSo) {
    EXPECT_FALSE(files.VersionResource(PathOf(L"missing.dll")));
    // A missing file must report exactly ERROR_FILE_NOT_FOUND, not merely some error.
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace dovani::win32::test
