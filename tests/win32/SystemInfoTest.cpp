// The system queries on the Wine prefix's Windows (Korean unless told otherwise).
#include <cwctype>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32SystemInfo.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

// Paths are compared case-insensitively through this, one character at a time.
std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

class SystemInfoTest : public ::testing::Test {
  protected:
    Win32SystemInfo system;
    Win32FileSystem files;
};

TEST_F(SystemInfoTest, SystemFoldersExistAndEndWithoutBackslash) {
    for (const std::wstring& folder :
         {system.WindowsDirectory(), system.SystemDirectory(), system.ProgramFilesDirectory()}) {
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder.back(), L'\\') << folder;
        EXPECT_TRUE(files.DirectoryExists(folder)) << folder;
    }
    const std::wstring windows = Lower(system.WindowsDirectory());
    // rfind with start position 0 is a prefix test: the system folder must lie directly inside the
    // Windows folder.
    EXPECT_EQ(Lower(system.SystemDirectory()).rfind(windows + L"\\", 0), 0u);
}

#ifdef _WIN64
TEST_F(SystemInfoTest, SixtyFourBitBuildSeesTheFoldersOfAThirtyTwoBitProgram) {
    // On a 64-bit build the adapter reports the folders a 32-bit program sees.
    EXPECT_EQ(Lower(system.SystemDirectory()), Lower(system.WindowsDirectory()) + L"\\syswow64");
    EXPECT_NE(system.ProgramFilesDirectory().find(L"(x86)"), std::wstring::npos);
}
#endif

TEST_F(SystemInfoTest, TempFolderExistsAsTheSystemGivesIt) {
    const std::wstring temp = system.TempDirectory();
    ASSERT_FALSE(temp.empty());
    // Unlike the other folders, the temporary folder keeps its trailing backslash.
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_TRUE(files.DirectoryExists(temp));
}

TEST_F(SystemInfoTest, TheProfilesRootHoldsTheUsersProfiles) {
    const std::wstring profiles = system.ProfilesDirectory();
    ASSERT_FALSE(profiles.empty());
    EXPECT_NE(profiles.back(), L'\\');
    EXPECT_TRUE(files.DirectoryExists(profiles));
    wchar_t own[MAX_PATH] = {};
    ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, own), S_OK);
    // The current user's own profile must lie inside the profiles root.
    EXPECT_EQ(Lower(std::wstring(own)).rfind(Lower(profiles) + L"\\", 0), 0u);
}

TEST_F(SystemInfoTest, VersionQueriesAgree) {
    const auto plain = system.GetVersion();
    const auto record = system.GetVersionEx();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->platformId, 2u);
    EXPECT_GE(record->major, 5u);
    // Both version queries must give the same major and minor numbers.
    EXPECT_EQ(record->major, plain.major);
    EXPECT_EQ(record->minor, plain.minor);
    EXPECT_GT(record->build, 0u);
}

TEST_F(SystemInfoTest, NativeArchitectureIsReported) {
    const auto architecture = system.NativeProcessorArchitecture();
    ASSERT_TRUE(architecture);
#ifdef _WIN64
    // The value is checked only on 64-bit builds; elsewhere it only has to be present.
    EXPECT_EQ(*architecture, PROCESSOR_ARCHITECTURE_AMD64);
#endif
}

TEST_F(SystemInfoTest, KoreanSystemLanguage) {
    if (!KoreanSystem()) GTEST_SKIP() << "the prefix runs a non-Korean locale";
    EXPECT_EQ(system.SystemDefaultLangId(), 0x412);
}

TEST_F(SystemInfoTest, ComputerAndUserNamesAreGiven) {
    EXPECT_FALSE(system.ComputerName().empty());
    const std::wstring user = system.UserName();
    ASSERT_FALSE(user.empty());
    // The user name must not count its terminating NUL in the string's length.
    EXPECT_NE(user.back(), L'\0');
}

TEST_F(SystemInfoTest, OwnPathAndArguments) {
    const std::wstring path = system.ModulePath();
    EXPECT_EQ(Lower(path.substr(path.find_last_of(L'\\') + 1)), L"win32_tests.exe");
    EXPECT_TRUE(files.FileExists(path));
    // StartArguments comes from the test support and holds what the test program was started with.
    EXPECT_EQ(system.Arguments(), StartArguments());
}

TEST_F(SystemInfoTest, LastErrorIsTheSystemOne) {
    // Setting and reading both go through the thread's real last-error value, in both directions.
    system.SetLastError(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(::GetLastError(), 32u);
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(system.LastError(), 5u);
}

TEST_F(SystemInfoTest, SystemMessagesHaveNoTrailingLineBreak) {
    // Each message must come back non-empty with its trailing CR LF removed.
    for (const std::uint32_t code : {2u, 5u, 32u}) {
        const std::wstring message = system.SystemMessage(code);
        ASSERT_FALSE(message.empty()) << code;
        EXPECT_NE(message.back(), L'\n') << code;
        EXPECT_NE(message.back(), L'\r') << code;
    }
}

TEST_F(SystemInfoTest, KoreanTextRoundTripsThroughCodePage949) {
    if (!KoreanSystem()) GTEST_SKIP() << "the prefix runs a non-Korean locale";
    const std::wstring text = L"도바니 전문점";
    const std::string cp949 = "\xB5\xB5\xB9\xD9\xB4\xCF \xC0\xFC\xB9\xAE\xC1\xA1";
    EXPECT_EQ(system.ToSystemCodePage(text), cp949);
    EXPECT_EQ(system.FromSystemCodePage(cp949), text);
    EXPECT_EQ(system.ToSystemCodePage(L""), "");
    EXPECT_EQ(system.FromSystemCodePage(""), L"");
    // 0xB5 is the first byte of the encoded text above, so it must count as a lead byte, while
    // ASCII letters and spaces must not.
    EXPECT_TRUE(system.IsDbcsLeadByte(0xB5));
    EXPECT_FALSE(system.IsDbcsLeadByte('A'));
    EXPECT_FALSE(system.IsDbcsLeadByte(' '));
}

}  // namespace
}  // namespace dovani::win32::test
