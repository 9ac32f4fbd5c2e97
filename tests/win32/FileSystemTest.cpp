// The file primitives against real files in a fresh folder.
#include "platform/win32/Handles.h"
#include "platform/win32/Win32FileSystem.h"
#include "tests/win32/TestSupport.h"

// after the Windows headers
#include <winioctl.h>

#include <algorithm>
#include <cwctype>

namespace dovani::win32::test {
namespace {

using platform::attr::Directory;
using platform::attr::ReadOnly;
using platform::attr::ReparsePoint;

// Lowercases each character so that paths whose letter case Windows may report differently can be
// compared.
std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

class FileSystemTest : public TempFolderTest {
  protected:
    // Each test gets its own instance, working on the fresh folder that the fixture gives through
    // Folder() and PathOf.
    Win32FileSystem files;

    std::string Content(const std::wstring& path) {
        // A failed read turns into "<missing>", so the expectation message shows that the file was
        // missing rather than an empty optional.
        return files.ReadBytes(path).value_or("<missing>");
    }
};

TEST_F(FileSystemTest, ExistenceTellsFilesFromFolders) {
    WriteTextFile(PathOf(L"a.txt"), "a");
    EXPECT_TRUE(files.FileExists(PathOf(L"a.txt")));
    EXPECT_FALSE(files.DirectoryExists(PathOf(L"a.txt")));
    EXPECT_TRUE(files.DirectoryExists(Folder()));
    // A folder path with a trailing backslash still counts as an existing folder.
    EXPECT_TRUE(files.DirectoryExists(Folder() + L"\\"));
    EXPECT_FALSE(files.FileExists(Folder()));
    EXPECT_FALSE(files.FileExists(PathOf(L"missing.txt")));
    // A missing path gives an empty optional and leaves the system's reason in the last error for
    // the caller to read.
    EXPECT_FALSE(files.Attributes(PathOf(L"missing.txt")));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, AttributesAreSetAndRead) {
    WriteTextFile(PathOf(L"a.txt"), "a");
    ASSERT_TRUE(files.SetAttributes(PathOf(L"a.txt"), ReadOnly));
    // The result is masked with the bit being checked because other attributes may be set on the
    // file as well.
    EXPECT_EQ(*files.Attributes(PathOf(L"a.txt")) & ReadOnly, ReadOnly);
    EXPECT_EQ(*files.Attributes(Folder()) & Directory, Directory);
}

TEST_F(FileSystemTest, CopyReplacesAnExistingFileUnlessTold) {
    WriteTextFile(PathOf(L"new.txt"), "new content");
    WriteTextFile(PathOf(L"old.txt"), "old");
    // The third argument true refuses to overwrite, and the existing file keeps its content.
    EXPECT_FALSE(files.CopyFile(PathOf(L"new.txt"), PathOf(L"old.txt"), true));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Content(PathOf(L"old.txt")), "old");
    ASSERT_TRUE(files.CopyFile(PathOf(L"new.txt"), PathOf(L"old.txt"), false));
    EXPECT_EQ(Content(PathOf(L"old.txt")), "new content");
}

TEST_F(FileSystemTest, CopyOfAMissingSourceFails) {
    EXPECT_FALSE(files.CopyFile(PathOf(L"missing.txt"), PathOf(L"dest.txt"), false));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(files.FileExists(PathOf(L"dest.txt")));
}

TEST_F(FileSystemTest, MoveReplacesTheDestination) {
    WriteTextFile(PathOf(L"download.tmp"), "checked");
    WriteTextFile(PathOf(L"package.exe"), "older");
    // The move replaces the existing package file and leaves no source file behind.
    ASSERT_TRUE(files.MoveFile(PathOf(L"download.tmp"), PathOf(L"package.exe")));
    EXPECT_FALSE(files.FileExists(PathOf(L"download.tmp")));
    EXPECT_EQ(Content(PathOf(L"package.exe")), "checked");
}

// What makes the installer ask the user to close a program: the deletion fails with the code
// Windows gives for the reason.
TEST_F(FileSystemTest, DeletingAFileHeldOpenWithoutDeleteSharingFails) {
    WriteTextFile(PathOf(L"busy.dll"), "library");
    // The holder shares reading and writing but not deletion, so deleting the file fails for as
    // long as this handle stays open.
    const UniqueHandle holder(::CreateFileW(PathOf(L"busy.dll").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(files.DeleteFile(PathOf(L"busy.dll")));
    EXPECT_EQ(::GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(files.FileExists(PathOf(L"busy.dll")));
}

TEST_F(FileSystemTest, DeletingAReadOnlyFileIsRefused) {
    WriteTextFile(PathOf(L"locked.txt"), "x");
    ASSERT_TRUE(files.SetAttributes(PathOf(L"locked.txt"), ReadOnly));
    // The read-only attribute is not cleared for the caller, so the deletion is refused with
    // access denied.
    EXPECT_FALSE(files.DeleteFile(PathOf(L"locked.txt")));
    EXPECT_EQ(::GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(files.FileExists(PathOf(L"locked.txt")));
}

TEST_F(FileSystemTest, DeleteRemovesAFile) {
    WriteTextFile(PathOf(L"a.txt"), "a");
    EXPECT_TRUE(files.DeleteFile(PathOf(L"a.txt")));
    EXPECT_FALSE(files.FileExists(PathOf(L"a.txt")));
    // A second deletion of the same file fails with file not found.
    EXPECT_FALSE(files.DeleteFile(PathOf(L"a.txt")));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, RemoveDirectoryTakesOnlyAnEmptyFolder) {
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"sub").c_str(), nullptr));
    WriteTextFile(PathOf(L"sub\\a.txt"), "a");
    // The folder still holds a file, so the removal fails: RemoveDirectory does not delete
    // contents.
    EXPECT_FALSE(files.RemoveDirectory(PathOf(L"sub")));
    EXPECT_EQ(::GetLastError(), ERROR_DIR_NOT_EMPTY);
    ASSERT_TRUE(files.DeleteFile(PathOf(L"sub\\a.txt")));
    EXPECT_TRUE(files.RemoveDirectory(PathOf(L"sub")));
    EXPECT_FALSE(files.DirectoryExists(PathOf(L"sub")));
}

TEST_F(FileSystemTest, CreateDirectoriesMakesEveryMissingParent) {
    // Backslashes, a trailing backslash and forward slashes are all accepted as separators.
    for (const std::wstring& path : {PathOf(L"a\\b\\c"), PathOf(L"d\\e\\"), PathOf(L"f/g")}) {
        EXPECT_TRUE(files.CreateDirectories(path)) << "error " << ::GetLastError();
        EXPECT_TRUE(files.DirectoryExists(path));
    }
    // A folder that is already there counts as success.
    EXPECT_TRUE(files.CreateDirectories(PathOf(L"a\\b\\c")));  // already there
}

TEST_F(FileSystemTest, CreateDirectoriesFailsOnAFileOrAnEmptyPath) {
    WriteTextFile(PathOf(L"file"), "x");
    // A file in the way fails with ERROR_ALREADY_EXISTS, while a path beneath a file fails with a
    // code the test leaves open.
    EXPECT_FALSE(files.CreateDirectories(PathOf(L"file")));
    EXPECT_EQ(::GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(files.CreateDirectories(PathOf(L"file\\sub")));
    EXPECT_NE(::GetLastError(), 0u);
    // An empty path fails with ERROR_PATH_NOT_FOUND and creates nothing.
    EXPECT_FALSE(files.CreateDirectories(L""));
    EXPECT_EQ(::GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, ListGivesNamesMatchingThePatternWithoutDotEntries) {
    WriteTextFile(PathOf(L"a.txt"), "a");
    WriteTextFile(PathOf(L"b.txt"), "b");
    WriteTextFile(PathOf(L"c.ini"), "c");
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"sub").c_str(), nullptr));

    // The names are sorted before they are compared, because the test does not depend on the order
    // List gives them in.
    auto sorted = [](std::vector<std::wstring> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(sorted(files.List(PathOf(L"*.txt"))),
              (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
    // "*" lists folders as well as files, but never the "." and ".." entries.
    EXPECT_EQ(sorted(files.List(PathOf(L"*"))),
              (std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.ini", L"sub"}));
    EXPECT_TRUE(files.List(PathOf(L"*.exe")).empty());
    // A pattern in a missing folder gives an empty list, the same as a pattern that matches
    // nothing.
    EXPECT_TRUE(files.List(PathOf(L"missing\\*")).empty());
}

TEST_F(FileSystemTest, BytesRoundTripExactly) {
    // The length 13 takes the twelve bytes written out plus the literal's closing zero, so the
    // data starts and ends with a zero byte. The CR LF pair checks that the text is not translated
    // on the way.
    const std::string bytes("\0\x01\xff\r\n\xb5\xb5 text", 13);
    ASSERT_TRUE(files.WriteBytes(PathOf(L"data.bin"), bytes));
    EXPECT_EQ(files.ReadBytes(PathOf(L"data.bin")), bytes);
    EXPECT_EQ(files.FileSize(PathOf(L"data.bin")), bytes.size());
    ASSERT_TRUE(files.WriteBytes(PathOf(L"data.bin"), "short"));  // replaces, not appends
    EXPECT_EQ(files.ReadBytes(PathOf(L"data.bin")), "short");
    // An empty file reads back as an empty string, not as an empty optional.
    ASSERT_TRUE(files.WriteBytes(PathOf(L"empty.bin"), ""));
    EXPECT_EQ(files.ReadBytes(PathOf(L"empty.bin")), "");
}

TEST_F(FileSystemTest, ReadingAMissingFileFails) {
    EXPECT_FALSE(files.ReadBytes(PathOf(L"missing.bin")));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(files.FileSize(PathOf(L"missing.bin")));
    // Writing into a missing folder fails with ERROR_PATH_NOT_FOUND rather than creating the
    // folder.
    EXPECT_FALSE(files.WriteBytes(PathOf(L"missing\\a.bin"), "x"));
    EXPECT_EQ(::GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, LastWriteTimeIsKeptToTheTick) {
    WriteTextFile(PathOf(L"a.txt"), "a");
    // 2011-09-01 10:20:30.1234567 UTC: no rounding to seconds may happen on the way.
    const platform::FileTime time = 129593448301234567ull;
    ASSERT_TRUE(files.SetLastWriteTime(PathOf(L"a.txt"), time));
    EXPECT_EQ(files.LastWriteTime(PathOf(L"a.txt")), time);
    EXPECT_FALSE(files.SetLastWriteTime(PathOf(L"missing.txt"), time));
    EXPECT_EQ(::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(files.LastWriteTime(PathOf(L"missing.txt")));
}

TEST_F(FileSystemTest, DriveTypeAndCurrentFolder) {
    // This assumes the machine running the test has C: as a fixed drive.
    EXPECT_EQ(files.GetDriveType(L"C:\\"), platform::DriveType::Fixed);
    const std::wstring current = files.CurrentDirectory();
    ASSERT_FALSE(current.empty());
    EXPECT_TRUE(files.DirectoryExists(current));
}

// The layout of a mount-point reparse buffer (the kernel's REPARSE_DATA_BUFFER).
struct MountPointBuffer {
    // The tag, dataLength and reserved fields take 8 bytes ahead of the data that dataLength
    // counts, which is where the 8s below come from.
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    WORD dataLength = 0;
    WORD reserved = 0;
    WORD substituteOffset = 0;
    WORD substituteLength = 0;
    WORD printOffset = 0;
    WORD printLength = 0;
    // The buffer holds the substitute name, a zero, the print name and a zero, one after the
    // other; the array starts zeroed, so both terminators are already in place.
    wchar_t paths[1024] = {};
};

// Makes `link` a junction to `target`; false when the file system does not offer junctions.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    // A junction is set on an empty folder, so the link folder has to be made first.
    if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened at all, and FILE_FLAG_OPEN_REPARSE_POINT
    // opens the link itself rather than whatever it points to.
    const UniqueHandle handle(
        ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) return false;
    const std::wstring substitute = L"\\??\\" + target;
    MountPointBuffer buffer;
    std::copy(substitute.begin(), substitute.end(), buffer.paths);
    std::copy(target.begin(), target.end(), buffer.paths + substitute.size() + 1);
    buffer.substituteLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    // The substitute name sits at offset 0, so only the print name needs an offset: just past the
    // substitute name and its zero.
    buffer.printOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t));
    buffer.printLength = static_cast<WORD>(target.size() * sizeof(wchar_t));
    // For a 10-character target, the substitute name is 14 characters, or 28 bytes, so printOffset
    // is 30, printLength is 20, and dataLength is 8 + 30 + 20 + 2 = 60.
    buffer.dataLength =
        static_cast<WORD>(8 + buffer.printOffset + buffer.printLength + sizeof(wchar_t));
    DWORD returned = 0;
    // The input size is the 8-byte header plus dataLength, which is 68 bytes for that example.
    return ::DeviceIoControl(handle.Get(), FSCTL_SET_REPARSE_POINT, &buffer, 8 + buffer.dataLength,
                             nullptr, 0, &returned, nullptr) != FALSE;
}

TEST_F(FileSystemTest, JunctionShowsAsADirectoryReparsePointAndIsRemovedAsAFolder) {
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"target").c_str(), nullptr));
    WriteTextFile(PathOf(L"target\\kept.txt"), "kept");
    if (!MakeJunction(PathOf(L"link"), PathOf(L"target"))) {
        GTEST_SKIP() << "this file system offers no junctions (error " << ::GetLastError() << ")";
    }
    const auto attributes = files.Attributes(PathOf(L"link"));
    ASSERT_TRUE(attributes);
    EXPECT_EQ(*attributes & (ReparsePoint | Directory), ReparsePoint | Directory);
    // The junction is a folder, so DeleteFile refuses it while RemoveDirectory removes it. Only
    // the link goes, and the target's file stays.
    EXPECT_FALSE(files.DeleteFile(PathOf(L"link")));
    EXPECT_TRUE(files.RemoveDirectory(PathOf(L"link")));
    EXPECT_FALSE(files.Attributes(PathOf(L"link")));
    EXPECT_TRUE(files.FileExists(PathOf(L"target\\kept.txt")));
}

// Changes back to the folder the test started in, however the test ends.
class KeepCurrentFolder {
  public:
    // The folder is read through a fresh Win32FileSystem at construction, before the test changes
    // anything.
    KeepCurrentFolder() : folder_(Win32FileSystem{}.CurrentDirectory()) {}
    KeepCurrentFolder(const KeepCurrentFolder&) = delete;
    KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;
    // The current folder belongs to the whole process, so it is restored here for the tests that
    // run after this one; the result of the call is not checked.
    ~KeepCurrentFolder() { ::SetCurrentDirectoryW(folder_.c_str()); }

  private:
    std::wstring folder_;
};

TEST_F(FileSystemTest, TheCurrentFolderMovesOnlyToAFolderThatExists) {
    const KeepCurrentFolder keep;
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"sub").c_str(), nullptr));
    ASSERT_TRUE(files.SetCurrentDirectory(PathOf(L"sub")));
    EXPECT_EQ(Lower(files.CurrentDirectory()), Lower(PathOf(L"sub")));
    EXPECT_FALSE(files.SetCurrentDirectory(PathOf(L"missing")));
    EXPECT_NE(::GetLastError(), 0u);
    // A failed change leaves the current folder where it was.
    EXPECT_EQ(Lower(files.CurrentDirectory()), Lower(PathOf(L"sub")));
    // Out of it again, the folder can go.
    ASSERT_TRUE(files.SetCurrentDirectory(Folder()));
    EXPECT_TRUE(files.RemoveDirectory(PathOf(L"sub")));
}

TEST_F(FileSystemTest, FullPathNameGivesTheOneSpellingOfAnExistingPath) {
    const KeepCurrentFolder keep;
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"Long Folder Name").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"Long Folder Name\\Inner").c_str(), nullptr));
    const std::wstring expected = Lower(PathOf(L"Long Folder Name\\Inner"));

    EXPECT_EQ(Lower(files.FullPathName(PathOf(L"Long Folder Name\\Inner"))), expected);
    // "." and "x\.." are removed from the path as it is resolved.
    EXPECT_EQ(Lower(files.FullPathName(PathOf(L"Long Folder Name\\.\\x\\..\\Inner"))), expected);
    // A trailing dot on the last name is dropped.
    EXPECT_EQ(Lower(files.FullPathName(PathOf(L"Long Folder Name\\Inner."))), expected);
    // A trailing backslash is kept in the result.
    EXPECT_EQ(Lower(files.FullPathName(PathOf(L"Long Folder Name\\Inner\\"))), expected + L"\\");
    ASSERT_TRUE(files.SetCurrentDirectory(PathOf(L"Long Folder Name")));
    // A relative name is resolved against the current folder set on the line above.
    EXPECT_EQ(Lower(files.FullPathName(L"Inner")), expected);

    std::wstring shortName(MAX_PATH, L'\0');
    const DWORD length =
        ::GetShortPathNameW(PathOf(L"Long Folder Name\\Inner").c_str(), shortName.data(), MAX_PATH);
    ASSERT_GT(length, 0u);
    shortName.resize(length);
    // A short name comes back spelled in full, so every spelling of the same folder gives one
    // result.
    EXPECT_EQ(Lower(files.FullPathName(shortName)), expected);

    // A path that does not exist gives an empty string and a nonzero last error.
    EXPECT_EQ(files.FullPathName(PathOf(L"missing\\Inner")), L"");
    EXPECT_NE(::GetLastError(), 0u);
    // An empty path also gives an empty string.
    EXPECT_EQ(files.FullPathName(L""), L"");
}

}  // namespace
}  // namespace dovani::win32::test
