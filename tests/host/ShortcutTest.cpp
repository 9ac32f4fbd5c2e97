/*
 * Tests of CreateShortcut on a simulated Windows 7 PC. Each call writes a link to the target into
 * the public desktop and/or the program group, carrying a fixed description, the given arguments
 * and the target's own folder as working directory. The fixture creates the desktop, Programs and
 * the target, requires the installer's caption on every box, and checks at TearDown that no dialog
 * was unexpected and none expected was left unshown. The tests cover a missing target (success
 * with nothing made), replacement of an existing link, a group folder that cannot be made, a link
 * that cannot be saved, a shell that cannot make links, and shell folders with no path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SetupMain.h"
#include "deployment/Shortcuts.h"
#include "platform/PlatformError.h"
#include "platform/sim/SimPc.h"

namespace dovani {
namespace {

using platform::ShellLinkFields;

// The entries of a folder, without the "." and ".." that a listing reports.
std::vector<std::wstring> Entries(sim::SimPc& pc, const std::wstring& folder) {
    std::vector<std::wstring> names;
    // Appends "*" directly, so the folder passed in must end in a backslash, as kDesktop and
    // kPrograms do.
    for (auto& name : pc.files.List(folder + L"*")) {
        if (name != L"." && name != L"..") names.push_back(name);
    }
    return names;
}

const std::wstring kDesktop = L"C:\\Users\\Public\\Desktop\\";
const std::wstring kPrograms = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";
const std::wstring kTarget = L"D:\\DovaniPOS\\DovoRAR\\DovoRAR.exe";
// Two group levels separated by a backslash; each level must be created in turn under Programs.
const std::wstring kGroup = L"도바니포스\\도바니 전문점";

class ShortcutTest : public ::testing::Test {
  protected:
    ShortcutTest() {
        pc.files.AddFolder(kDesktop);
        pc.files.AddFolder(kPrograms);
        pc.files.AddFile(kTarget);
        // Boxes shown with another caption count as problems, which TearDown then reports.
        pc.dialogs.RequireCaption(L"DovaniPOS Shop Setup");
    }
    // Catches both an unexpected or differing box and an expected box that never appeared.
    void TearDown() override {
        EXPECT_THAT(pc.dialogs.Problems(), ::testing::IsEmpty());
        EXPECT_EQ(pc.dialogs.Pending(), 0u);
    }

    bool Create(const std::wstring& target, bool desktop, bool group,
                const std::wstring& arguments = L"/pos") {
        // The link name and group are fixed for every test; only the target, the arguments and the
        // two places vary.
        return deployment::CreateShortcut(
            form.Context(), target, arguments, L"도바니 전문점 POS", kGroup,
            desktop ? deployment::OnDesktop::Yes : deployment::OnDesktop::No,
            group ? deployment::InProgramMenu::Yes : deployment::InProgramMenu::No);
    }
    std::optional<ShellLinkFields> Link(const std::wstring& file) {
        return pc.shellLinks.Read(file);
    }

    // The expected link files: the name plus ".lnk", in the desktop and below Programs plus both
    // group levels.
    const std::wstring desktopLink = kDesktop + L"도바니 전문점 POS.lnk";
    const std::wstring groupLink = kPrograms + kGroup + L"\\도바니 전문점 POS.lnk";
    // Members initialize in declaration order: pc must exist before os takes its ports, and form
    // is built on os, so this order must be kept.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    platform::Platform os = pc.Ports();
    core::TSetupMainForm form{os};
};

// ASSERT_TRUE only leaves this helper when the link is missing, so no field of an absent link is
// read.
void ExpectFields(const std::optional<ShellLinkFields>& link, const ShellLinkFields& expected) {
    ASSERT_TRUE(link);
    EXPECT_EQ(link->description, expected.description);
    EXPECT_EQ(link->path, expected.path);
    EXPECT_EQ(link->arguments, expected.arguments);
    EXPECT_EQ(link->workingDirectory, expected.workingDirectory);
}

TEST_F(ShortcutTest, DesktopAndGroupLinksCarryTheSameFieldsAndTheGroupIsCreatedLevelByLevel) {
    EXPECT_TRUE(Create(kTarget, true, true));

    // The working directory is the target's folder without a trailing backslash, and both links
    // must carry identical fields.
    const ShellLinkFields expected{L"도바니포스 도바니 전문점 POS 프로그램", kTarget, L"/pos",
                                   L"D:\\DovaniPOS\\DovoRAR"};
    ExpectFields(Link(desktopLink), expected);
    ExpectFields(Link(groupLink), expected);
    // The first group level exists, which shows the group was created one level at a time.
    EXPECT_TRUE(pc.files.DirectoryExists(kPrograms + L"도바니포스"));
}

// A target that does not exist is not an error: Create returns true and neither folder gains an
// entry.
TEST_F(ShortcutTest, AMissingTargetCreatesNothingAndSucceeds) {
    EXPECT_TRUE(Create(L"D:\\DovaniPOS\\DovoRAR\\Missing.exe", true, true));
    EXPECT_TRUE(Entries(pc, kDesktop).empty());
    EXPECT_TRUE(Entries(pc, kPrograms).empty());
}

// The second Create reuses the same name and group, so both link files are overwritten in place.
// The E: drive must be added first, or the new target would not exist and nothing would be
// written.
TEST_F(ShortcutTest, AnExistingLinkOfTheSameNameIsReplaced) {
    ASSERT_TRUE(Create(kTarget, true, true, L"/old"));
    const std::wstring other = L"E:\\Other\\Other.exe";
    pc.files.AddDrive(L'E', platform::DriveType::Fixed);
    pc.files.AddFile(other);
    // The description stays the same because it depends on the name and group, not on the target.
    EXPECT_TRUE(Create(other, true, true, L""));
    for (const auto& file : {desktopLink, groupLink}) {
        ExpectFields(Link(file),
                     {L"도바니포스 도바니 전문점 POS 프로그램", other, L"", L"E:\\Other"});
    }
}

// For a target in a drive root the working directory keeps its backslash, "D:\\", unlike the
// subfolder case above.
TEST_F(ShortcutTest, ATargetInADriveRootWorksInTheRoot) {
    pc.files.AddFile(L"D:\\Tool.exe");
    ASSERT_TRUE(Create(L"D:\\Tool.exe", true, false));
    ASSERT_TRUE(Link(desktopLink));
    EXPECT_EQ(Link(desktopLink)->workingDirectory, L"D:\\");
}

// With the group off, no group folder is created, so Programs stays empty.
TEST_F(ShortcutTest, OnlyTheDesktopLinkLeavesTheStartMenuAlone) {
    EXPECT_TRUE(Create(kTarget, true, false));
    EXPECT_TRUE(Link(desktopLink));
    EXPECT_TRUE(Entries(pc, kPrograms).empty());
}

TEST_F(ShortcutTest, AGroupFolderThatCannotBeMadeIsReportedAfterTheDesktopLink) {
    // A file occupies the name of the group's first level, so the directories cannot be created.
    // The message is the fixed Korean line, a "\r", and the system text for error 3, which the
    // file system gives for a path through a file.
    pc.files.AddFile(kPrograms + L"도바니포스");  // a file where the group's first level belongs
    pc.dialogs.ExpectError(L"프로그램 그룹 폴더를 만들 수 없습니다.\r" +
                           pc.system.SystemMessage(3));  // no path through a file
    // Create returns false, yet the desktop link written before the group step remains.
    EXPECT_FALSE(Create(kTarget, true, true));
    EXPECT_TRUE(Link(desktopLink));
}

TEST_F(ShortcutTest, AGroupLinkThatCannotBeSavedFails) {
    ASSERT_TRUE(Create(kTarget, false, true));
    // The existing group link is held open, so saving over it fails and Create reports false.
    pc.files.SetHeldOpen(groupLink, true);
    EXPECT_FALSE(Create(kTarget, false, true));
}

TEST_F(ShortcutTest, AShellThatCannotMakeLinksRaises) {
    // A failure to create the shell-link object is thrown as PlatformError rather than returned,
    // and no link file is left behind.
    pc.shellLinks.SetCreateFails(true);
    EXPECT_THROW(Create(kTarget, true, true), platform::PlatformError);
    EXPECT_FALSE(Link(desktopLink));
}

// With both shell folders unnamed, Create returns false and no link file lands in the C: root,
// where an empty folder path plus a file name would put it.
TEST_F(ShortcutTest, AShellFolderTheSystemCannotNameGetsNoLink) {
    pc.shellLinks.SetFolderPath(platform::ShellFolder::CommonDesktop, L"");
    pc.shellLinks.SetFolderPath(platform::ShellFolder::CommonPrograms, L"");
    EXPECT_FALSE(Create(kTarget, true, true));
    EXPECT_TRUE(pc.files.List(L"C:\\*.lnk").empty());
}

}  // namespace
}  // namespace dovani
