// The support log's file as Windows gets it: a byte-order mark, UTF-8 lines with CR LF, Korean
// text intact, readable while written, and only the last logs kept.
#include <gmock/gmock.h>

#include "platform/win32/Win32SupportLog.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

// Sharing reading and writing lets this open succeed while the log still holds its write handle.
// One read of up to 64 KiB covers these small files; an open that fails returns a marker no
// expectation matches.
std::string ReadAll(const std::wstring& path) {
    // The log stays open for writing; it must still be readable by others.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    // Trims the buffer to the bytes actually read.
    bytes.resize(read);
    return bytes;
}

class SupportLogTest : public TempFolderTest {
  protected:
    Win32SupportLog log;
};

TEST_F(SupportLogTest, WritesAByteOrderMarkAndKoreanAsUtf8LineByLineInAFolderItMakes) {
    // The folder "새 폴더" does not exist yet, so Open must create it.
    const std::wstring path = PathOf(L"새 폴더\\DovaniShopSetup-20261216-093000.log");
    ASSERT_TRUE(log.Open(path));
    log.WriteLine(L"설치 시작: 선택 \"100   0 0\"");
    EXPECT_EQ(ReadAll(path),
              "\xEF\xBB\xBF\xEC\x84\xA4\xEC\xB9\x98 \xEC\x8B\x9C\xEC\x9E\x91: "
              "\xEC\x84\xA0\xED\x83\x9D \"100   0 0\"\r\n");
    log.WriteLine(L"결과: 설치 완료");
    EXPECT_THAT(ReadAll(path), ::testing::EndsWith("\xEC\x99\x84\xEB\xA3\x8C\r\n"));
}

// The second Open truncates the file: the first line is gone and the byte-order mark appears only
// once.
TEST_F(SupportLogTest, AnotherOpenStartsTheFileAfresh) {
    ASSERT_TRUE(log.Open(PathOf(L"a.log")));
    log.WriteLine(L"first run");
    ASSERT_TRUE(log.Open(PathOf(L"a.log")));
    log.WriteLine(L"second run");
    EXPECT_EQ(ReadAll(PathOf(L"a.log")), "\xEF\xBB\xBFsecond run\r\n");
}

// With a file where the folder should be, Open fails, and a later WriteLine must simply do
// nothing.
TEST_F(SupportLogTest, AFileThatCannotBeMadeIsReportedAndLinesAreDropped) {
    WriteTextFile(PathOf(L"plain"), "a file, not a folder");
    EXPECT_FALSE(log.Open(PathOf(L"plain\\x.log")));
    log.WriteLine(L"nowhere");
}

// The files are written out of date order (1203 before 1202), so keeping 1203 and 1204 shows that
// newest is judged by name, not by creation order. The lowercase name still counts under the
// prefix, and the .txt file is kept although it starts with the prefix.
TEST_F(SupportLogTest, OnlyTheNewestLogsOfThePrefixStay) {
    for (const auto* name :
         {L"DovaniShopSetup-20261201-080000.log", L"DovaniShopSetup-20261203-080000.log",
          L"DovaniShopSetup-20261202-080000.log", L"dovanishopsetup-20261204-080000.log",
          L"Other.log", L"DovaniShopSetup-notes.txt"}) {
        WriteTextFile(PathOf(name), "x");
    }
    log.RemoveOldLogs(Folder() + L"\\", L"DovaniShopSetup-", 2);
    auto exists = [this](const wchar_t* name) {
        return ::GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    EXPECT_FALSE(exists(L"DovaniShopSetup-20261201-080000.log"));
    EXPECT_FALSE(exists(L"DovaniShopSetup-20261202-080000.log"));
    EXPECT_TRUE(exists(L"DovaniShopSetup-20261203-080000.log"));
    EXPECT_TRUE(exists(L"dovanishopsetup-20261204-080000.log"));
    EXPECT_TRUE(exists(L"Other.log"));
    EXPECT_TRUE(exists(L"DovaniShopSetup-notes.txt"));
}

TEST_F(SupportLogTest, TheCommonDataFolderAndTheClockComeFromTheSystem) {
    const std::wstring folder = log.CommonDataFolder();
    EXPECT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'\\');
    EXPECT_NE(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    const auto now = log.Now();
    // A lower bound on the year only checks that the clock is read from the system.
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

}  // namespace
}  // namespace dovani::win32::test
