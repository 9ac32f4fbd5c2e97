// The simulated PC behaves like the parts of Windows the installer relies on; every other host
// test stands on this.
#include <gtest/gtest.h>

#include "platform/sim/SimPc.h"
#include "tests/host/support/SimTestSupport.h"

namespace dovani::test {
namespace {

using platform::RootKey;
using sim::SimPc;
using sim::WindowsPreset;

// One row per Windows preset: XP and Embedded use the upper-case "WINDOWS" folder, 64-bit Windows
// 7 has "Program Files (x86)", and drive D: differs in type. Every preset has a fixed C: drive, a
// temp folder and a running module with a version resource.
TEST(SimPresets, LayOutTheEditionsFoldersAndDrives) {
    const struct {
        WindowsPreset preset;
        const wchar_t* kernel32;
        const wchar_t* programFiles;
        platform::DriveType driveD;
    } cases[] = {
        {WindowsPreset::XpSp2, L"C:\\WINDOWS\\system32\\kernel32.dll", L"C:\\Program Files",
         platform::DriveType::Fixed},
        {WindowsPreset::Vista, L"C:\\Windows\\system32\\kernel32.dll", L"C:\\Program Files",
         platform::DriveType::CdRom},
        {WindowsPreset::Win7x64, L"C:\\Windows\\system32\\kernel32.dll", L"C:\\Program Files (x86)",
         platform::DriveType::Fixed},
        {WindowsPreset::Embedded, L"C:\\WINDOWS\\system32\\kernel32.dll", L"C:\\Program Files",
         platform::DriveType::NoRootDir},
    };
    // Each preset gets a fresh PC, so no state crosses rows.
    for (const auto& c : cases) {
        SimPc pc(c.preset);
        EXPECT_TRUE(pc.files.FileExists(c.kernel32));
        EXPECT_EQ(pc.system.ProgramFilesDirectory(), c.programFiles);
        EXPECT_TRUE(pc.files.DirectoryExists(c.programFiles));
        EXPECT_TRUE(pc.files.DirectoryExists(pc.system.TempDirectory()));
        EXPECT_TRUE(pc.files.VersionResource(pc.system.ModulePath()).has_value());
        EXPECT_EQ(pc.files.GetDriveType(L"C:\\"), platform::DriveType::Fixed);
        EXPECT_EQ(pc.files.GetDriveType(L"D:\\"), c.driveD);
    }
}

class SimFileSystemTest : public ::testing::Test {
  protected:
    // A held file, a read-only file, a plain file and a folder, created in this order. The listing
    // test relies on that order, and the error tests rely on each file's kind.
    void SetUp() override {
        pc_.files.AddFile(L"C:\\App\\Run.exe", {.contents = "run", .heldOpen = true});
        pc_.files.AddFile(L"C:\\App\\Fixed.ini", {.attributes = platform::attr::ReadOnly});
        pc_.files.AddFile(L"C:\\App\\Free.txt", {.contents = "free"});
        pc_.files.AddFolder(L"C:\\App\\Sub");
    }
    std::uint32_t Error() { return pc_.system.LastError(); }

    SimPc pc_{WindowsPreset::Win7x86};
};

// Lookup ignores case, accepts forward slashes and a trailing slash, and tells files from folders.
// The listing still returns the stored spelling "Free.txt".
TEST_F(SimFileSystemTest, NamesCompareWithoutCaseAndKeepTheirOwn) {
    EXPECT_TRUE(pc_.files.FileExists(L"c:\\app\\FREE.TXT"));
    EXPECT_TRUE(pc_.files.DirectoryExists(L"C:/APP/sub/"));
    EXPECT_FALSE(pc_.files.FileExists(L"C:\\App\\Sub"));
    EXPECT_EQ(pc_.files.List(L"c:\\app\\free.*"), std::vector<std::wstring>{L"Free.txt"});
}

TEST_F(SimFileSystemTest, DeleteFileLeavesWindowsErrorCodes) {
    // The Windows codes: held file 32 (sharing violation), read-only file or folder 5 (access
    // denied), missing file 2, missing folder or unknown drive 3.
    const struct {
        const wchar_t* path;
        std::uint32_t error;
    } cases[] = {
        {L"C:\\App\\Run.exe", 32}, {L"C:\\App\\Fixed.ini", 5}, {L"C:\\App\\Sub", 5},
        {L"C:\\App\\None.txt", 2}, {L"C:\\None\\None.txt", 3}, {L"Q:\\None.txt", 3},
    };
    for (const auto& c : cases) {
        // The paths are ASCII, so copying each wchar_t into one char gives a readable trace label.
        SCOPED_TRACE(std::string(c.path, c.path + std::wcslen(c.path)));
        EXPECT_FALSE(pc_.files.DeleteFile(c.path));
        EXPECT_EQ(Error(), c.error);
    }
    EXPECT_TRUE(pc_.files.DeleteFile(L"C:\\App\\Free.txt"));
    EXPECT_FALSE(pc_.files.FileExists(L"C:\\App\\Free.txt"));
}

TEST_F(SimFileSystemTest, CopyRefusesHeldAndReadOnlyDestinations) {
    // A held destination gives 32 and a read-only one gives 5, while a held source still copies.
    EXPECT_FALSE(pc_.files.CopyFile(L"C:\\App\\Free.txt", L"C:\\App\\Run.exe", false));
    EXPECT_EQ(Error(), 32u);
    EXPECT_FALSE(pc_.files.CopyFile(L"C:\\App\\Free.txt", L"C:\\App\\Fixed.ini", false));
    EXPECT_EQ(Error(), 5u);
    EXPECT_FALSE(pc_.files.CopyFile(L"C:\\App\\Free.txt", L"C:\\App\\Sub", false));
    // The third argument means fail-if-exists: the first copy creates Copy.txt and returns true,
    // the second finds it and fails with 80. The whole condition is therefore false.
    EXPECT_FALSE(pc_.files.CopyFile(L"C:\\App\\Free.txt", L"C:\\App\\Copy.txt", false) &&
                 pc_.files.CopyFile(L"C:\\App\\Free.txt", L"C:\\App\\Copy.txt", true));
    EXPECT_EQ(Error(), 80u);
    // The copy carries the contents but not the held state.
    EXPECT_EQ(pc_.files.ReadBytes(L"C:\\App\\Copy.txt"), "free");
    EXPECT_FALSE(pc_.files.IsHeldOpen(L"C:\\App\\Copy.txt"));
    EXPECT_TRUE(pc_.files.CopyFile(L"C:\\App\\Run.exe", L"C:\\App\\Run2.exe",
                                   false));  // readable while held
}

// Intermediate levels are created, as for D:\A\B\C. An unknown drive gives 3, an existing file at
// the path gives 183, and a path through a file gives 3.
TEST_F(SimFileSystemTest, CreateDirectoriesNeedsADriveAndAFreePath) {
    EXPECT_TRUE(pc_.files.CreateDirectories(L"D:\\A\\B\\C"));
    EXPECT_TRUE(pc_.files.DirectoryExists(L"D:\\A\\B\\C"));
    EXPECT_FALSE(pc_.files.CreateDirectories(L"Q:\\A"));
    EXPECT_EQ(Error(), 3u);
    EXPECT_FALSE(pc_.files.CreateDirectories(L"C:\\App\\Free.txt"));
    EXPECT_EQ(Error(), 183u);
    EXPECT_FALSE(pc_.files.CreateDirectories(L"C:\\App\\Free.txt\\Deeper"));
    EXPECT_EQ(Error(), 3u);
}

TEST_F(SimFileSystemTest, ListKeepsCreationOrderWithoutTheDotEntries) {
    EXPECT_EQ(pc_.files.List(L"C:\\App\\*.*"),
              (std::vector<std::wstring>{L"Run.exe", L"Fixed.ini", L"Free.txt", L"Sub"}));
    EXPECT_EQ(pc_.files.List(L"C:\\App\\*.exe"), std::vector<std::wstring>{L"Run.exe"});
    EXPECT_EQ(pc_.files.List(L"C:\\App\\F???.*"), std::vector<std::wstring>{L"Free.txt"});
    EXPECT_TRUE(pc_.files.List(L"C:\\App\\*.bat").empty());
    EXPECT_EQ(Error(), 2u);
    EXPECT_TRUE(pc_.files.List(L"C:\\None\\*.*").empty());
    EXPECT_EQ(Error(), 3u);
}

TEST_F(SimFileSystemTest, ShellDeleteOfContentsKeepsTheFolderAndWhatIsHeld) {
    // Deleting a folder's contents reports 32 for the held Run.exe, removes everything else and
    // keeps the folder itself.
    EXPECT_EQ(pc_.files.ShellDelete(L"C:\\App\\*.*"), 32);
    EXPECT_EQ(pc_.files.List(L"C:\\App\\*.*"), (std::vector<std::wstring>{L"Run.exe"}));
    pc_.files.SetHeldOpen(L"C:\\App\\Run.exe", false);
    // Once nothing is held, deleting the folder returns 0. Deleting it again fails because it is
    // gone.
    EXPECT_EQ(pc_.files.ShellDelete(L"C:\\App"), 0);
    EXPECT_FALSE(pc_.files.DirectoryExists(L"C:\\App"));
    EXPECT_NE(pc_.files.ShellDelete(L"C:\\App"), 0);
}

// A junction reports directory and reparse-point attributes, and paths through it reach the
// target's files.
TEST_F(SimFileSystemTest, JunctionsLeadToTheirTargetAndGoWithoutIt) {
    pc_.files.AddJunction(L"D:\\Link", L"C:\\App");
    EXPECT_EQ(pc_.files.Attributes(L"D:\\Link"),
              platform::attr::Directory | platform::attr::ReparsePoint);
    EXPECT_EQ(pc_.files.ReadBytes(L"D:\\Link\\Free.txt"), "free");
    // DeleteFile refuses a junction with 5. RemoveDirectory removes only the junction and leaves
    // the target's contents.
    EXPECT_FALSE(pc_.files.DeleteFile(L"D:\\Link"));
    EXPECT_EQ(Error(), 5u);
    EXPECT_TRUE(pc_.files.RemoveDirectory(L"D:\\Link"));
    EXPECT_TRUE(pc_.files.FileExists(L"C:\\App\\Free.txt"));

    pc_.files.AddJunction(L"D:\\Pkg\\Link", L"C:\\App");
    // Deleting a tree that contains a junction removes the junction without deleting through it
    // into C:\App.
    EXPECT_EQ(pc_.files.ShellDelete(L"D:\\Pkg"), 0);
    EXPECT_TRUE(pc_.files.FileExists(L"C:\\App\\Free.txt"));
}

// A write stamps the file with the simulated clock and drops its version resource, so reading the
// version fails with 1813 (resource type not found). Writing a held file fails with 32.
TEST_F(SimFileSystemTest, WritesStampTheClockAndDropTheVersionResource) {
    pc_.files.SetClock(sim::kDefaultClock + 10'000'000);
    pc_.files.AddFile(L"C:\\App\\lib.dll", {.version = platform::FileVersion{1, 0, 0, 0}});
    ASSERT_TRUE(pc_.files.WriteBytes(L"C:\\App\\lib.dll", "plain"));
    EXPECT_EQ(pc_.files.LastWriteTime(L"C:\\App\\lib.dll"), sim::kDefaultClock + 10'000'000);
    EXPECT_FALSE(pc_.files.VersionResource(L"C:\\App\\lib.dll"));
    EXPECT_EQ(Error(), 1813u);
    EXPECT_FALSE(pc_.files.WriteBytes(L"C:\\App\\Run.exe", "x"));
    EXPECT_EQ(Error(), 32u);
}

// Key paths and value names ignore case, while value names keep the spelling they were written
// with. A DWORD value cannot be read as a string.
TEST(SimRegistry, KeysAndValuesIgnoreCaseAndKeepTheirType) {
    SimPc pc(WindowsPreset::Win7x86);
    auto& reg = pc.registry;
    ASSERT_TRUE(reg.WriteString(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS\\DovaniShop", L"path",
                                L"D:\\DovaniPOS\\"));
    ASSERT_TRUE(reg.WriteDword(RootKey::LocalMachine, L"software\\dovanipos\\DOVANISHOP",
                               L"SetupOption", 7));
    EXPECT_EQ(reg.ReadString(RootKey::LocalMachine, L"Software\\DovaniPOS\\DovaniShop", L"PATH"),
              L"D:\\DovaniPOS\\");
    EXPECT_FALSE(
        reg.ReadString(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS\\DovaniShop", L"SetupOption"));
    EXPECT_EQ(
        reg.ReadDword(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS\\DovaniShop", L"setupoption"),
        7u);
    // Value names come back in the order they were written.
    EXPECT_EQ(reg.ValueNames(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS\\DovaniShop"),
              (std::vector<std::wstring>{L"path", L"SetupOption"}));
    EXPECT_FALSE(reg.KeyExists(RootKey::CurrentUser, L"SOFTWARE\\DovaniPOS"));
    EXPECT_EQ(pc.system.LastError(), 2u);

    reg.CreateKey(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS\\Alpha");
    // Alpha was created after DovaniShop yet is listed first, so subkeys are not in creation
    // order.
    EXPECT_EQ(reg.SubKeyNames(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS"),
              (std::vector<std::wstring>{L"Alpha", L"DovaniShop"}));
    // Deleting a key takes its subkeys with it. An empty subkey path names the root itself, which
    // always exists.
    EXPECT_TRUE(reg.DeleteKey(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS"));
    EXPECT_FALSE(reg.KeyExists(RootKey::LocalMachine, L"SOFTWARE\\DovaniPOS\\DovaniShop"));
    EXPECT_TRUE(reg.KeyExists(RootKey::LocalMachine, L""));
}

// A denied branch matches whole key names regardless of case. A refused write leaves 5 and creates
// no key, while "Microsoftware" is outside the branch despite sharing its text.
TEST(SimRegistry, RefusedWritesLeaveAccessDenied) {
    SimPc pc(WindowsPreset::Win7x86);
    pc.registry.DenyWrites(RootKey::LocalMachine, L"SOFTWARE\\Microsoft");
    EXPECT_FALSE(pc.registry.WriteString(RootKey::LocalMachine, L"software\\microsoft\\Windows",
                                         L"x", L"y"));
    EXPECT_EQ(pc.system.LastError(), 5u);
    EXPECT_FALSE(pc.registry.KeyExists(RootKey::LocalMachine, L"SOFTWARE\\Microsoft\\Windows"));
    EXPECT_TRUE(
        pc.registry.WriteString(RootKey::LocalMachine, L"SOFTWARE\\Microsoftware", L"x", L"y"));
}

// Error messages come back in Korean for each code.
TEST(SimSystemInfo, SpeaksKoreanInCodePage949) {
    SimPc pc(WindowsPreset::Win7x86);
    auto& system = pc.system;
    const struct {
        std::uint32_t code;
        const wchar_t* text;
    } messages[] = {
        {2, L"지정된 파일을 찾을 수 없습니다."},
        {3, L"지정된 경로를 찾을 수 없습니다."},
        {5, L"액세스가 거부되었습니다."},
        {32, L"다른 프로세스가 파일을 사용 중이기 때문에 프로세스가 액세스 할 수 없습니다."},
        {59, L"예기치 않은 네트워크 오류가 발생했습니다."},
    };
    for (const auto& m : messages) EXPECT_EQ(system.SystemMessage(m.code), m.text) << m.code;

    // The Hangul syllable becomes two bytes and the ASCII letter one. A round trip keeps text and
    // line breaks, and a character outside the code page becomes "?".
    EXPECT_EQ(system.ToSystemCodePage(L"가A"),
              "\xB0\xA1"
              "A");
    EXPECT_EQ(system.FromSystemCodePage(system.ToSystemCodePage(L"도바니 전문점\r\n")),
              L"도바니 전문점\r\n");
    EXPECT_EQ(system.ToSystemCodePage(L"a\U0001F600b"), "a?b");
    EXPECT_TRUE(system.IsDbcsLeadByte(0xB0));
    EXPECT_FALSE(system.IsDbcsLeadByte('A'));
}

// The box "둘" differs from the expected "하나" and "셋" was not expected at all, so both are
// problems. Both count as shown, and the expectation is consumed either way.
TEST(SimDialogs, AnUnexpectedOrDifferentBoxIsAProblem) {
    sim::SimDialogs dialogs;
    dialogs.ExpectError(L"하나");
    // An unplanned error box (0x10) is answered with OK.
    EXPECT_EQ(dialogs.MessageBox(L"둘", kCaption, 0x10), platform::mb::IdOk);
    // An unplanned yes/no question box (0x24) is answered with No, so nothing proceeds by
    // accident.
    EXPECT_EQ(dialogs.MessageBox(L"셋", kCaption, 0x24), platform::mb::IdNo);
    EXPECT_EQ(dialogs.Problems().size(), 2u);
    EXPECT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace dovani::test
