/*
 * Tests of finding and removing shortcut files on a simulated PC. FindShortcutFile walks a folder
 * and its subfolders in listing order and returns the first link whose target's file name matches
 * exactly. It returns an empty string when nothing matches. RemoveShortcuts deletes one matching
 * link on the desktop and/or in the program menu, then removes group folders left empty, stopping
 * at the Programs folder. The fixture creates the public desktop and Programs folders, AddLink
 * saves links through the simulated shell-link port, and Find and Remove call the two deployment
 * functions. Junctions are not entered, and a shell folder with an empty path is skipped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "deployment/ShortcutRemoval.h"
#include "support/SimTestSupport.h"

namespace dovani::test {
namespace {

using deployment::InProgramMenu;
using deployment::OnDesktop;

// Both folder constants end in a backslash, so the tests append file and folder names directly.
const std::wstring kDesktop = L"C:\\Users\\Public\\Desktop\\";
const std::wstring kPrograms = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";
// The two-level program group the installer creates under Programs.
const std::wstring kGroup = kPrograms + L"도바니포스\\도바니 전문점\\";
const std::wstring kPos = L"D:\\DovaniPOS\\DovoRAR\\DovoRAR.exe";

// Every test starts from a fresh simulated PC that holds only the desktop and Programs folders.
class ShortcutRemovalTest : public SimPcTest {
  protected:
    ShortcutRemovalTest() {
        pc_.files.AddFolder(kDesktop);
        pc_.files.AddFolder(kPrograms);
    }
    void AddLink(const std::wstring& file, const std::wstring& target) {
        // Creates the folder part of the path, everything before the last backslash; for kDesktop
        // + "Deep\\POS.lnk" that is the Desktop's "Deep" subfolder.
        pc_.files.AddFolder(file.substr(0, file.rfind(L'\\')));
        const auto link = pc_.shellLinks.Create();
        link->SetPath(target);
        // ASSERT_TRUE in a void helper only leaves the helper, so a failed save records a failure
        // while the calling test runs on.
        ASSERT_TRUE(link->Save(file));
    }
    std::wstring Find(const std::wstring& folder, const std::wstring& name) {
        auto os = pc_.Ports();
        return deployment::FindShortcutFile(os, folder, name);
    }
    void Remove(const std::wstring& name, OnDesktop desktop, InProgramMenu menu) {
        // Removal goes through the installer form's context, not through the bare ports that Find
        // uses.
        deployment::RemoveShortcuts(Form().Context(), name, desktop, menu);
    }
};

// Listing order follows creation order, so the desktop lists Other.lnk, then the Deep folder, then
// POS.lnk. Other.lnk's target is Other.exe, which does not match. Deep is entered where it lies,
// so Deep\POS.lnk is returned before the later root POS.lnk. DovoRAR.exe.txt is not a link and is
// never matched.
TEST_F(ShortcutRemovalTest, TheFirstLinkInListingOrderIsFoundAndSubfoldersAreSearchedInPlace) {
    AddLink(kDesktop + L"Other.lnk", L"D:\\Other\\Other.exe");
    AddLink(kDesktop + L"Deep\\POS.lnk", kPos);
    AddLink(kDesktop + L"POS.lnk", kPos);
    pc_.files.AddFile(kDesktop + L"DovoRAR.exe.txt");

    EXPECT_EQ(Find(kDesktop, L"DovoRAR.exe"), kDesktop + L"Deep\\POS.lnk");
    EXPECT_EQ(Find(kDesktop, L"Other.exe"), kDesktop + L"Other.lnk");
    // The target's name is compared with its letter case.
    EXPECT_EQ(Find(kDesktop, L"dovorar.exe"), L"");
    // A name that no link targets gives an empty string rather than a failure.
    EXPECT_EQ(Find(kDesktop, L"Missing.exe"), L"");
}

// Removal takes the first match in a place and leaves any later duplicate.
TEST_F(ShortcutRemovalTest, OnlyTheFirstOfTwoDesktopLinksGoes) {
    AddLink(kDesktop + L"POS 1.lnk", kPos);
    AddLink(kDesktop + L"POS 2.lnk", kPos);

    Remove(L"DovoRAR.exe", OnDesktop::Yes, InProgramMenu::No);

    EXPECT_FALSE(pc_.files.FileExists(kDesktop + L"POS 1.lnk"));
    EXPECT_TRUE(pc_.files.FileExists(kDesktop + L"POS 2.lnk"));
    // Removing a link never takes the desktop folder with it.
    EXPECT_TRUE(pc_.files.DirectoryExists(kDesktop));
}

// The target is compared with its letter case, so "dovorar.exe" is not "DovoRAR.exe" and the link
// survives even with both places requested.
TEST_F(ShortcutRemovalTest, ALinkWhoseTargetDiffersInCaseStays) {
    AddLink(kDesktop + L"POS.lnk", L"D:\\DovaniPOS\\DovoRAR\\dovorar.exe");
    Remove(L"DovoRAR.exe", OnDesktop::Yes, InProgramMenu::Yes);
    EXPECT_TRUE(pc_.files.FileExists(kDesktop + L"POS.lnk"));
}

// After the only link goes, "도바니 전문점" is empty and goes, then "도바니포스" is empty and goes too.
// Removal stops at Programs even though it is now empty.
TEST_F(ShortcutRemovalTest, TheLastLinkTakesItsEmptyGroupFoldersButNeverTheProgramsFolder) {
    AddLink(kGroup + L"도바니 전문점 POS.lnk", kPos);

    Remove(L"DovoRAR.exe", OnDesktop::No, InProgramMenu::Yes);

    EXPECT_FALSE(pc_.files.DirectoryExists(kPrograms + L"도바니포스"));
    // Empty now, and still the system's.
    EXPECT_TRUE(pc_.files.DirectoryExists(kPrograms));
}

// Removing the POS link empties only its own group folder. "도바니포스" still holds "도바니 마트", so it and
// the other link stay.
TEST_F(ShortcutRemovalTest, AGroupFolderThatHoldsOtherLinksStays) {
    AddLink(kGroup + L"도바니 전문점 POS.lnk", kPos);
    AddLink(kPrograms + L"도바니포스\\도바니 마트\\마트.lnk", L"D:\\Mart\\Mart.exe");

    Remove(L"DovoRAR.exe", OnDesktop::No, InProgramMenu::Yes);

    EXPECT_FALSE(pc_.files.DirectoryExists(kGroup));
    EXPECT_TRUE(pc_.files.FileExists(kPrograms + L"도바니포스\\도바니 마트\\마트.lnk"));
}

// "Loop" points back at Programs, so entering junctions would make the walk recurse without end.
// "Elsewhere" leads to a matching link, and that link is neither found nor removed because the
// walk never enters either junction.
TEST_F(ShortcutRemovalTest, AJunctionInTheTreeIsNotEnteredSoALoopCannotTrapTheSearch) {
    pc_.files.AddJunction(kPrograms + L"Loop", kPrograms);
    pc_.files.AddJunction(kPrograms + L"Elsewhere", L"D:\\Links");
    AddLink(L"D:\\Links\\POS.lnk", kPos);

    EXPECT_EQ(Find(kPrograms, L"DovoRAR.exe"), L"");
    Remove(L"DovoRAR.exe", OnDesktop::No, InProgramMenu::Yes);
    EXPECT_TRUE(pc_.files.FileExists(L"D:\\Links\\POS.lnk"));
}

// With an empty path for the common desktop, removal skips that place rather than searching a
// relative or root path, and the existing link stays.
TEST_F(ShortcutRemovalTest, AShellFolderTheSystemCannotNameIsSkipped) {
    AddLink(kDesktop + L"POS.lnk", kPos);
    pc_.shellLinks.SetFolderPath(platform::ShellFolder::CommonDesktop, L"");
    Remove(L"DovoRAR.exe", OnDesktop::Yes, InProgramMenu::No);
    EXPECT_TRUE(pc_.files.FileExists(kDesktop + L"POS.lnk"));
}

}  // namespace
}  // namespace dovani::test
