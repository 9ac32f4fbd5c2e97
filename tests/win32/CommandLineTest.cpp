// The installer's arguments as its callers write them: the uninstall entry and the package
// folder end in a backslash before their closing quote.
#include <gmock/gmock.h>

#include "platform/win32/CommandLine.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

using ::testing::ElementsAreArray;

// One command line and the arguments expected from it once the program's own name is taken off the
// front.
struct SplitCase {
    const wchar_t* commandLine;
    std::vector<std::wstring> arguments;  // without the program
};

// Cases one to three keep a backslash that stands before a closing quote, or at the end of an
// unquoted word, as part of the argument, so the quote still ends it. The fourth shows that tabs
// and runs of spaces both separate arguments and that trailing blanks add nothing. The fifth shows
// that an empty pair of quotes gives no argument, and that quotes in the middle of a word only
// switch spaces into it. The sixth shows that an unclosed quote runs to the end, and the last that
// the program alone leaves nothing after it.
const SplitCase kCases[] = {
    {LR"("C:\Windows\DovaniShopSetup.exe" /uninstall "D:\DovaniPOS\DovoRAR\" Shop)",
     {L"/uninstall", LR"(D:\DovaniPOS\DovoRAR\)", L"Shop"}},
    {LR"(Setup.exe "C:\Documents and Settings\Owner\바탕 화면\ShopSetup\")",
     {LR"(C:\Documents and Settings\Owner\바탕 화면\ShopSetup\)"}},
    {LR"(Setup.exe C:\Package\)", {LR"(C:\Package\)"}},
    {L"Setup.exe \t /uninstall\t  C:\\Dovani  ", {L"/uninstall", L"C:\\Dovani"}},
    {LR"(Setup.exe "" a"b c"d)", {L"ab cd"}},
    {LR"(Setup.exe "C:\no closing quote)", {LR"(C:\no closing quote)"}},
    {LR"(Setup.exe)", {}},
};

TEST(CommandLineTest, SplitsAsTheCallersWriteIt) {
    for (const SplitCase& c : kCases) {
        std::vector<std::wstring> split = SplitCommandLine(c.commandLine);
        // Every case has a program name to drop, and the check stops here before erase could be
        // called on an empty vector.
        ASSERT_FALSE(split.empty()) << c.commandLine;
        split.erase(split.begin());
        EXPECT_THAT(split, ElementsAreArray(c.arguments)) << c.commandLine;
    }
    // A line of blanks gives no elements at all, not an empty program name.
    EXPECT_TRUE(SplitCommandLine(L"  ").empty());
}

// Puts the same kinds of line through a real process start, so the system's own splitting can be
// compared with the expectations above.
class CommandLineProcessTest : public TempFolderTest {
  protected:
    // Starts the probe with exactly `arguments` after its quoted path and returns what the
    // system adapter gave it, one argument per element.
    std::vector<std::wstring> ArgumentsSeenBy(const std::wstring& arguments) {
        // The probe learns where to write through an environment variable, which it inherits
        // because CreateProcessW is given no environment block of its own.
        const std::wstring output = PathOf(L"arguments.txt");
        ::SetEnvironmentVariableW(L"DOVANI_ARGUMENTS_FILE", output.c_str());
        std::wstring line = L"\"" + ProgramFolder() + L"\\arguments_probe.exe\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into the command line buffer, which is why it gets the string's
        // mutable data and not a literal.
        const BOOL ok = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &started);
        ::SetEnvironmentVariableW(L"DOVANI_ARGUMENTS_FILE", nullptr);
        EXPECT_TRUE(ok) << "the probe did not start: " << ::GetLastError();
        // Returning nothing makes the caller's comparison fail instead of waiting on handles that
        // were never filled in.
        if (!ok) return {};
        const UniqueHandle process(started.hProcess);
        const UniqueHandle thread(started.hThread);
        EXPECT_EQ(::WaitForSingleObject(process.Get(), 120000), WAIT_OBJECT_0);
        // Starts at 1 so that a failed GetExitCodeProcess leaves a nonzero code and the check
        // below fails.
        DWORD code = 1;
        ::GetExitCodeProcess(process.Get(), &code);
        EXPECT_EQ(code, 0u);
        return ReadLines(output);
    }

  private:
    // Reads the probe's file in one call of at most 4096 wide characters (8192 bytes) and splits
    // it into lines on '\n'.
    static std::vector<std::wstring> ReadLines(const std::wstring& path) {
        const UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        std::wstring text(4096, L'\0');
        DWORD read = 0;
        ::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                   &read, nullptr);
        // Bytes are turned into a count of characters, so 10 bytes read leave 5 wchar_t.
        text.resize(read / sizeof(wchar_t));
        std::vector<std::wstring> lines;
        // Only text that ends in '\n' becomes a line: "a\nb\n" gives {"a", "b"}, while "a\nb"
        // gives only {"a"}.
        for (std::size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos;
             start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }
};

TEST_F(CommandLineProcessTest, TheUninstallEntryKeepsTheFolderWithItsBackslash) {
    EXPECT_THAT(ArgumentsSeenBy(LR"(/uninstall "D:\DovaniPOS\DovoRAR\" Shop)"),
                ElementsAreArray({L"/uninstall", LR"(D:\DovaniPOS\DovoRAR\)", L"Shop"}));
}

// The Hangul folder name checks that characters outside ASCII come through the start of the
// process unchanged.
TEST_F(CommandLineProcessTest, AQuotedPackageFolderEndsAtItsClosingQuote) {
    EXPECT_THAT(ArgumentsSeenBy(LR"("C:\임시 폴더\ShopSetup\")"),
                ElementsAreArray({LR"(C:\임시 폴더\ShopSetup\)"}));
}

}  // namespace
}  // namespace dovani::win32::test
