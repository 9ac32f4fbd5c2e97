// The shell's delete of a folder, or of only what is inside it, without questions.
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

class ShellDeleteTest : public TempFolderTest {
  protected:
    Win32FileSystem files;

    // A working folder as the installer leaves it: files, a read-only file and a subfolder.
    std::wstring FilledFolder() {
        const std::wstring folder = PathOf(L"7ZipSfx.000");
        EXPECT_TRUE(files.CreateDirectories(folder + L"\\Data\\Sub"));
        WriteTextFile(folder + L"\\7za.exe", "program");
        WriteTextFile(folder + L"\\Data\\DB.7z", "archive");
        WriteTextFile(folder + L"\\Data\\Sub\\deep.txt", "deep");
        return folder;
    }
};

TEST_F(ShellDeleteTest, DeletesAFolderWithEverythingInIt) {
    const std::wstring folder = FilledFolder();
    EXPECT_EQ(files.ShellDelete(folder), 0);
    EXPECT_FALSE(files.Attributes(folder));
}

TEST_F(ShellDeleteTest, DeletesOnlyTheContentsAndKeepsTheFolder) {
    const std::wstring folder = FilledFolder();
    EXPECT_EQ(files.ShellDelete(folder + L"\\*.*"), 0);
    EXPECT_TRUE(files.DirectoryExists(folder));
    EXPECT_TRUE(files.List(folder + L"\\*").empty());
}

TEST_F(ShellDeleteTest, LeavesNeighboursAlone) {
    const std::wstring folder = FilledFolder();
    WriteTextFile(PathOf(L"7ZipSfx.000.txt"), "neighbour");
    ASSERT_TRUE(files.CreateDirectories(PathOf(L"7ZipSfx.001")));
    EXPECT_EQ(files.ShellDelete(folder), 0);
    EXPECT_TRUE(files.FileExists(PathOf(L"7ZipSfx.000.txt")));
    EXPECT_TRUE(files.DirectoryExists(PathOf(L"7ZipSfx.001")));
}

// The classic path buffer holds 259 characters; a longer path is handed to the shell whole
// through a larger buffer. (The shell itself lists a folder's contents only below MAX_PATH, so the
// long entries here are a file and an empty folder.)
TEST_F(ShellDeleteTest, DeletesEntriesWhosePathIsLongerThanTheClassicBuffer) {
    std::wstring folder = Folder();
    while (folder.size() <= 300) folder += L"\\" + std::wstring(40, L'd');
    const std::wstring file = folder + L"\\inside.txt";
    const std::wstring emptyFolder = folder + L"\\empty";
    ASSERT_TRUE(files.CreateDirectories(L"\\\\?\\" + emptyFolder)) << "error " << ::GetLastError();
    WriteTextFile(file, "x");
    ASSERT_GT(folder.size(), 259u);

    EXPECT_EQ(files.ShellDelete(file), 0);
    EXPECT_FALSE(files.Attributes(L"\\\\?\\" + file));
    EXPECT_EQ(files.ShellDelete(emptyFolder), 0);
    EXPECT_FALSE(files.Attributes(L"\\\\?\\" + emptyFolder));
    EXPECT_TRUE(files.DirectoryExists(L"\\\\?\\" + folder));
}

}  // namespace
}  // namespace dovani::win32::test
