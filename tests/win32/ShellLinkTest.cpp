// Shell links written and read through the shell's link object, and the installer's shortcuts
// made with them in the all-users Start menu.
#include <string>

#include "core/SetupMain.h"
#include "deployment/Shortcuts.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestSupport.h"

namespace dovani::win32::test {
namespace {

using platform::ShellFolder;
using platform::ShellLinkFields;

// Each test gets a temporary folder from TempFolderTest plus a COM apartment and the link adapter,
// both rebuilt for every test.
class ShellLinkTest : public TempFolderTest {
  protected:
    // Creates a fresh link object for each save, so fields set in an earlier save never carry
    // over; on failure the system error code is printed.
    void Save(const ShellLinkFields& f, const std::wstring& file) {
        auto link = links.Create();
        link->SetDescription(f.description);
        link->SetPath(f.path);
        link->SetArguments(f.arguments);
        link->SetWorkingDirectory(f.workingDirectory);
        ASSERT_TRUE(link->Save(file)) << "error " << ::GetLastError();
    }
    // Compares all four fields; an empty optional, meaning the file could not be read as a link,
    // stops at the first assertion.
    static void ExpectFields(const std::optional<ShellLinkFields>& read,
                             const ShellLinkFields& expected) {
        ASSERT_TRUE(read);
        EXPECT_EQ(read->description, expected.description);
        EXPECT_EQ(read->path, expected.path);
        EXPECT_EQ(read->arguments, expected.arguments);
        EXPECT_EQ(read->workingDirectory, expected.workingDirectory);
    }

    // Declared before links, so the apartment is set up before the link adapter and torn down
    // after it.
    ComApartment apartment;
    Win32ShellLinks links;
};

// A Korean file name and description check wide text end to end; the second save goes to the same
// path with empty arguments, so reading back "" rather than "/pos /auto" proves the file was
// replaced.
TEST_F(ShellLinkTest, TheFieldsSurviveTheFileAndASecondSaveReplacesTheFirst) {
    const std::wstring file = PathOf(L"도바니 전문점 POS.lnk");
    const ShellLinkFields first{L"도바니포스 도바니 전문점 POS 프로그램",
                                L"C:\\DovaniPOS\\DovoRAR\\DovoRAR.exe", L"/pos /auto",
                                L"C:\\DovaniPOS\\DovoRAR"};
    Save(first, file);
    ExpectFields(links.Read(file), first);

    const ShellLinkFields second{L"도바니포스 도바니 전문점 관리 프로그램",
                                 L"C:\\DovaniPOS\\DovoRAR\\DovaniShop.exe", L"",
                                 L"C:\\DovaniPOS\\DovoRAR"};
    Save(second, file);
    ExpectFields(links.Read(file), second);
}

// Read gives an empty optional both for a file that is absent and for one whose bytes are not a
// link.
TEST_F(ShellLinkTest, AMissingOrForeignFileIsNoLink) {
    EXPECT_FALSE(links.Read(PathOf(L"missing.lnk")));
    WriteTextFile(PathOf(L"text.lnk"), "not a link");
    EXPECT_FALSE(links.Read(PathOf(L"text.lnk")));
}

// Save reports false instead of making the missing folder.
TEST_F(ShellLinkTest, ASaveIntoAMissingFolderFails) {
    auto link = links.Create();
    link->SetPath(L"C:\\windows\\notepad.exe");
    EXPECT_FALSE(link->Save(PathOf(L"missing\\x.lnk")));
}

// Both all-users folders resolve to a path with no trailing backslash, which is why SetUp below
// adds "\\" itself.
TEST_F(ShellLinkTest, TheAllUsersFoldersAreKnown) {
    for (const auto folder : {ShellFolder::CommonDesktop, ShellFolder::CommonPrograms}) {
        const std::wstring path = links.FolderPath(folder);
        EXPECT_FALSE(path.empty());
        EXPECT_NE(path.back(), L'\\');
    }
}

// The installer's own adapters, as the program entry composes them.
struct Win32Pc {
    Win32Platform adapters;
    // Built from adapters in its initializer, so adapters must stay declared first.
    platform::Platform os = adapters.Ports();
};

// Writes into the real all-users Start menu and desktop; the process id in the group and link
// names keeps parallel runs apart, and TearDown removes what a test made.
class CreateShortcutTest : public ShellLinkTest {
  protected:
    void SetUp() override {
        ShellLinkTest::SetUp();
        programs = links.FolderPath(ShellFolder::CommonPrograms) + L"\\";
        desktop = links.FolderPath(ShellFolder::CommonDesktop) + L"\\";
        group = L"도바니 시험 " + std::to_wstring(::GetCurrentProcessId());
        target = PathOf(L"DovoRAR.exe");
        // The target must exist, because CreateShortcut makes nothing for a missing one.
        WriteTextFile(target, "MZ");
    }
    void TearDown() override {
        // Removes the group folder with every level under it; the desktop link lies elsewhere and
        // is deleted on its own.
        RemoveTree(programs + group);
        ::DeleteFileW((desktop + name + L".lnk").c_str());
        ShellLinkTest::TearDown();
    }

    std::wstring programs, desktop, group, target;
    std::wstring name = L"도바니 시험 " + std::to_wstring(::GetCurrentProcessId()) + L" POS";
    Win32Pc pc;
    // Built from pc.os, so pc must be declared before it.
    core::TSetupMainForm form{pc.os};
};

TEST_F(CreateShortcutTest, MakesBothLevelsOfTheGroupAndLinksThereAndOnTheDesktop) {
    const std::wstring subGroup = group + L"\\도바니 전문점";
    ASSERT_TRUE(deployment::CreateShortcut(form.Context(), target, L"/pos", name, subGroup,
                                           deployment::OnDesktop::Yes,
                                           deployment::InProgramMenu::Yes));

    // The description wraps the name, and the working directory is expected to be the target's own
    // folder, taken from the target path.
    const ShellLinkFields expected{L"도바니포스 " + name + L" 프로그램", target, L"/pos", Folder()};
    ExpectFields(links.Read(programs + subGroup + L"\\" + name + L".lnk"), expected);
    ExpectFields(links.Read(desktop + name + L".lnk"), expected);
}

TEST_F(CreateShortcutTest, AMissingTargetMakesNothing) {
    // CreateShortcut still returns true for a missing target, so true does not mean that a link
    // was made; only the two absent paths below show it.
    EXPECT_TRUE(deployment::CreateShortcut(form.Context(), PathOf(L"Missing.exe"), L"", name, group,
                                           deployment::OnDesktop::Yes,
                                           deployment::InProgramMenu::Yes));
    EXPECT_EQ(::GetFileAttributesW((programs + group).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((desktop + name + L".lnk").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace dovani::win32::test
