// The setup manifest as the system's profile-string operations read it.
#include <gmock/gmock.h>

#include "platform/win32/Win32ProfileFiles.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

using ::testing::ElementsAre;

// Each test writes its files into a fresh temporary folder.
class ProfileFilesTest : public TempFolderTest {
  protected:
    Win32ProfileFiles profiles;
};

TEST_F(ProfileFilesTest, KeysInFileOrderNamesInAnyCaseEmptyValuesStayEmpty) {
    // CRLF lines with a ';' comment, padding around a key and its value, and a quoted value.
    WriteTextFile(PathOf(L"DovaniSetup.ini"),
                  "; comment\r\n[pos]\r\nZ.exe=dll\r\nA.exe=\r\n  B.exe  =  WIN  \r\n"
                  "[COMMON]\r\nC.ocx=\"SYS\"\r\n");
    const std::wstring file = PathOf(L"DovaniSetup.ini");
    // The section matches whatever its case, and key names come back trimmed and in file order,
    // not sorted.
    EXPECT_THAT(profiles.ReadKeyNames(file, L"POS"), ElementsAre(L"Z.exe", L"A.exe", L"B.exe"));
    EXPECT_EQ(profiles.ReadString(file, L"POS", L"z.EXE", L"APP"), L"dll");
    // An empty value reads as empty, not as the default; only the missing key gets "APP".
    EXPECT_EQ(profiles.ReadString(file, L"POS", L"A.exe", L"APP"), L"");
    EXPECT_EQ(profiles.ReadString(file, L"POS", L"B.exe", L"APP"), L"WIN");
    // The quotes around the value are stripped.
    EXPECT_EQ(profiles.ReadString(file, L"common", L"C.ocx", L"APP"), L"SYS");
    EXPECT_EQ(profiles.ReadString(file, L"POS", L"Missing.exe", L"APP"), L"APP");
    EXPECT_TRUE(profiles.ReadKeyNames(file, L"BACK").empty());
    EXPECT_TRUE(profiles.ReadKeyNames(PathOf(L"missing.ini"), L"POS").empty());
}

TEST_F(ProfileFilesTest, KoreanNamesInTheSystemCodePageAndAWrittenValueReadsBack) {
    // The file's bytes are in the system's ANSI code page, so they read back correctly only under
    // the Korean one.
    if (!KoreanSystem()) GTEST_SKIP() << "needs the Korean code page";
    WriteTextFile(PathOf(L"k.ini"), "[POS]\r\n\xB5\xB5\xB9\xD9\xB4\xCF.exe=DLL\r\n");  // 도바니
    EXPECT_THAT(profiles.ReadKeyNames(PathOf(L"k.ini"), L"POS"), ElementsAre(L"도바니.exe"));

    // Reading back with differently cased section and key names returns the same text.
    ASSERT_TRUE(profiles.WriteString(PathOf(L"k.ini"), L"VAN", L"Name", L"한국정보통신"));
    EXPECT_EQ(profiles.ReadString(PathOf(L"k.ini"), L"van", L"NAME", L""), L"한국정보통신");
}

}  // namespace
}  // namespace dovani::win32::test
