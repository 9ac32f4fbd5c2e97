// Copying over files that programs hold, creating and deleting folders.
#include <gtest/gtest.h>

#include "tests/host/support/SimTestSupport.h"
#include "toolkit/FilePlacement.h"

namespace dovani::test {
namespace {

using sim::SimFileSpec;

// Builds the question shown when a destination cannot be replaced: the bare file name in single
// quotes, then fixed wording whose lines are split by "\r" alone, not "\r\n". The tests pass the
// same name the copy sees, so any change to that wording must be made here too.
std::wstring BusyQuestion(const std::wstring& fileName) {
    return L"'" + fileName +
           L"' 파일이 실행 중이거나 열려있어 설치할 수 없습니다.\r설치를 계속 하려면 해당 "
           L"프로그램을 종료하고 "
           L"'예'를 누르십시오.\r'아니요'를 누르면 설치가 중단됩니다.";
}

// A Korean Windows XP SP2 PC: the Windows folder is C:\WINDOWS\, the installation goes to D:.
class FilePlacementTest : public SimPcTest {
  protected:
    // The XP SP2 preset fixes the rest of the simulated system; SetUp then overrides only the
    // Windows folder, which the locked-library cases below compare destinations against.
    FilePlacementTest() : SimPcTest(sim::WindowsPreset::XpSp2) {}
    void SetUp() override {
        State().WindowsFolder = L"C:\\WINDOWS\\";
        // Every test copies from this one source, so a destination reading "new" proves the copy
        // happened and "old" proves the destination was left in place.
        pc_.files.AddFile(kSource, {.contents = "new"});
    }
    bool Copy(const std::wstring& dest) {
        return toolkit::CopySetupFile(Form().Context(), kSource, dest);
    }
    std::string Contents(const std::wstring& path) {
        // An absent file reads as "<missing>", so a failed comparison prints a readable value
        // instead of an empty optional.
        return pc_.files.ReadBytes(path).value_or("<missing>");
    }

    const std::wstring kSource = L"C:\\Temp\\7ZipSfx.000\\MSVCR71.dll";
    const std::wstring kInstallFolder = L"D:\\DovaniPOS\\DovoRAR\\";
};

TEST_F(FilePlacementTest, CopiesOntoAMissingDestinationWithoutAsking) {
    // The folder exists but the file does not, and no confirmation is expected: a destination that
    // is not there yet is written straight away.
    pc_.files.AddFolder(kInstallFolder);
    EXPECT_TRUE(Copy(kInstallFolder + L"MSVCR71.dll"));
    EXPECT_EQ(Contents(kInstallFolder + L"MSVCR71.dll"), "new");
}

TEST_F(FilePlacementTest, ReplacesAnUnlockedDestination) {
    // The file exists but is neither held open nor read-only, so it is replaced without a
    // question.
    pc_.files.AddFile(kInstallFolder + L"DovaniShop.exe", {.contents = "old"});
    EXPECT_TRUE(Copy(kInstallFolder + L"DovaniShop.exe"));
    EXPECT_EQ(Contents(kInstallFolder + L"DovaniShop.exe"), "new");
}

// A destination that cannot be deleted: left alone inside the Windows folder when it is a
// library or control, a question everywhere else.
TEST_F(FilePlacementTest, LockedLibrariesInsideTheWindowsFolderStayWithoutAQuestion) {
    // Each case is either held open or read-only, the two ways a destination is made undeletable
    // here. The second case checks that the Windows folder and the extension match whatever their
    // letter case, and the third that a name holding ".dll" followed by more text still counts.
    const struct {
        const wchar_t* dest;
        bool heldOpen;
        bool readOnly;
    } cases[] = {
        {L"C:\\WINDOWS\\system32\\MSVCR71.dll", true, false},
        {L"c:\\windows\\System32\\FLASH.OCX", true, false},
        {L"C:\\WINDOWS\\my.dllcache.txt", true, false},
        {L"C:\\WINDOWS\\system32\\mfc71.dll", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dest, c.dest + std::wcslen(c.dest)));
        pc_.files.AddFile(
            c.dest, {.contents = "old",
                     .attributes = c.readOnly ? platform::attr::ReadOnly : platform::attr::Archive,
                     .heldOpen = c.heldOpen});
        // Copy reports success although nothing was written; the contents check shows the old file
        // was kept.
        EXPECT_TRUE(Copy(c.dest));
        EXPECT_EQ(Contents(c.dest), "old");
    }
}

TEST_F(FilePlacementTest, TheSameLockedLibraryUnderTheInstallFolderAsksAndNoStops) {
    // The same file name as the first locked case, but outside the Windows folder, so the question
    // is shown; answering no makes the copy fail and leaves the old file.
    const std::wstring dest = kInstallFolder + L"MSVCR71.dll";
    pc_.files.AddFile(dest, {.contents = "old", .heldOpen = true});
    pc_.dialogs.ExpectConfirmation(BusyQuestion(L"MSVCR71.dll"), false);
    EXPECT_FALSE(Copy(dest));
    EXPECT_EQ(Contents(dest), "old");
}

TEST_F(FilePlacementTest, ReadOnlyDestinationAsksAgainOnYesAndStopsOnNo) {
    const std::wstring dest = kInstallFolder + L"Config.dat";
    pc_.files.AddFile(dest, {.contents = "old", .attributes = platform::attr::ReadOnly});
    // Read-only is handled like a held file. Each yes retries, and since nothing clears the
    // attribute the question returns until the third answer, no, ends the copy with failure.
    pc_.dialogs.ExpectConfirmation(BusyQuestion(L"Config.dat"), true);
    pc_.dialogs.ExpectConfirmation(BusyQuestion(L"Config.dat"), true);
    pc_.dialogs.ExpectConfirmation(BusyQuestion(L"Config.dat"), false);
    EXPECT_FALSE(Copy(dest));
    EXPECT_EQ(Contents(dest), "old");
    // Exactly three questions: a yes never copies, or skips the question, while the file is still
    // locked.
    EXPECT_EQ(pc_.dialogs.Shown().size(), 3u);
}

TEST_F(FilePlacementTest, YesAfterTheProgramEndedCopies) {
    const std::wstring dest = kInstallFolder + L"DovoRAR.exe";
    pc_.files.AddFile(dest, {.contents = "old", .heldOpen = true});
    // The callback runs when the question is answered, standing for the user closing the program
    // before pressing yes, so the retry finds the file free.
    pc_.dialogs.ExpectConfirmation(BusyQuestion(L"DovoRAR.exe"), true,
                                   [&] { pc_.files.SetHeldOpen(dest, false); });
    EXPECT_TRUE(Copy(dest));
    EXPECT_EQ(Contents(dest), "new");
}

TEST_F(FilePlacementTest, AJunctionAtTheDestinationIsRemovedAsAFolder) {
    const std::wstring dest = kInstallFolder + L"Skin";
    pc_.files.AddFile(L"D:\\Elsewhere\\keep.txt", {.contents = "keep"});
    // The destination is a junction that points at another folder, which holds a file of its own.
    pc_.files.AddJunction(dest, L"D:\\Elsewhere");
    // The junction itself is removed rather than followed: the destination becomes a plain file,
    // and the folder it pointed to keeps its contents.
    EXPECT_TRUE(Copy(dest));
    EXPECT_EQ(Contents(dest), "new");
    EXPECT_FALSE(pc_.files.JunctionTarget(dest));
    EXPECT_EQ(Contents(L"D:\\Elsewhere\\keep.txt"), "keep");
}

TEST_F(FilePlacementTest, AMissingSourceFailsWithTheCopysError) {
    pc_.files.AddFolder(kInstallFolder);
    EXPECT_FALSE(toolkit::CopySetupFile(Form().Context(), L"C:\\Temp\\7ZipSfx.000\\Missing.dll",
                                        kInstallFolder + L"Missing.dll"));
    // 2 is the Windows code for a file that cannot be found; the copy's own error is still the
    // last error when CopySetupFile returns.
    EXPECT_EQ(pc_.system.LastError(), 2u);
    EXPECT_FALSE(pc_.files.FileExists(kInstallFolder + L"Missing.dll"));
}

// --- CreateFolder -----------------------------------------------------------------------------

TEST_F(FilePlacementTest, CreateFolderMakesMissingParentsAndAcceptsAnExistingFolder) {
    // None of the folders on this path exists on the simulated PC; one call creates every level.
    EXPECT_TRUE(toolkit::CreateFolder(Form().Context(), L"D:\\DovaniPOS\\DovoRAR\\Data\\",
                                      L"데이터베이스"));
    EXPECT_TRUE(pc_.files.DirectoryExists(L"D:\\DovaniPOS\\DovoRAR\\Data"));
    pc_.files.AddFile(L"D:\\DovaniPOS\\DovoRAR\\Data\\DovaniShop.mdf");
    // The second call names the same folder in lower case and without a trailing backslash. It
    // still succeeds, and the listing below shows that no second folder was made.
    EXPECT_TRUE(
        toolkit::CreateFolder(Form().Context(), L"d:\\dovanipos\\dovorar\\data", L"데이터베이스"));
    EXPECT_EQ(pc_.files.List(L"D:\\DovaniPOS\\DovoRAR\\*.*"), (std::vector<std::wstring>{L"Data"}));
}

TEST_F(FilePlacementTest, CreateFolderNamesTheComponentAndTheSystemsReasonOnFailure) {
    // A plain file sits at the path the first two cases need as a folder.
    pc_.files.AddFile(L"D:\\DovaniPOS", {.contents = "a file in the way"});
    // The first case fails because its parent is a file, the second because the path itself is
    // that file, the third because the drive does not exist, and the empty path with the same
    // reason as a missing path.
    const struct {
        const wchar_t* folder;
        const wchar_t* reason;
    } cases[] = {
        {L"D:\\DovaniPOS\\DovoRAR\\", L"지정된 경로를 찾을 수 없습니다."},
        {L"D:\\DovaniPOS\\", L"파일이 이미 있으므로 만들 수 없습니다."},
        {L"Q:\\DovaniPOS\\", L"지정된 경로를 찾을 수 없습니다."},
        {L"", L"지정된 경로를 찾을 수 없습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder, c.folder + std::wcslen(c.folder)));
        // The expected error starts with the display name passed to CreateFolder, then fixed
        // wording and a "\r", then the system's own message for that failure.
        pc_.dialogs.ExpectError(std::wstring(L"설치 폴더 폴더를 만들 수 없습니다.\r") + c.reason);
        EXPECT_FALSE(toolkit::CreateFolder(Form().Context(), c.folder, L"설치 폴더"));
    }
}

TEST_F(FilePlacementTest, CreateFolderWithoutADisplayNameFailsSilently) {
    // With an empty display name the failure becomes a silent false, with no dialog at all.
    EXPECT_FALSE(toolkit::CreateFolder(Form().Context(), L"Q:\\DovaniPOS\\", L""));
    EXPECT_TRUE(pc_.dialogs.Shown().empty());
}

// --- DeleteFolder -----------------------------------------------------------------------------

TEST_F(FilePlacementTest, DeleteFolderRemovesTheWholeFolderOrOnlyItsContents) {
    // The trailing backslash and whole-or-contents are varied independently. The shell path shows
    // that the backslash is dropped either way and that contents mode appends the *.* mask.
    const struct {
        const wchar_t* folder;
        bool whole;
        const wchar_t* shellPath;
    } cases[] = {
        {L"C:\\Temp\\7ZipSfx.000\\", false, L"C:\\Temp\\7ZipSfx.000\\*.*"},
        {L"C:\\Temp\\7ZipSfx.000", false, L"C:\\Temp\\7ZipSfx.000\\*.*"},
        {L"C:\\Temp\\7ZipSfx.000", true, L"C:\\Temp\\7ZipSfx.000"},
        {L"C:\\Temp\\7ZipSfx.000\\", true, L"C:\\Temp\\7ZipSfx.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shellPath, c.shellPath + std::wcslen(c.shellPath)));
        // Each case gets its own PC and installer, because a delete in one case would leave
        // nothing for the next.
        sim::SimPc pc(sim::WindowsPreset::Win7x86);
        // A read-only file and a file inside a subfolder: both must go in either mode.
        pc.files.AddFile(L"C:\\Temp\\7ZipSfx.000\\dotnetfx35.exe",
                         {.attributes = platform::attr::ReadOnly});
        pc.files.AddFile(L"C:\\Temp\\7ZipSfx.000\\Data\\DovaniShop.mdf");
        Installer installer(pc);

        EXPECT_TRUE(toolkit::DeleteFolder(
            installer.form.Context(), c.folder,
            c.whole ? toolkit::FolderPart::Whole : toolkit::FolderPart::Contents));

        // Exactly one shell delete per call, with the path in the form given by the case.
        EXPECT_EQ(pc.files.ShellDeleteLog(), std::vector<std::wstring>{c.shellPath});
        // The folder itself survives only in contents mode.
        EXPECT_EQ(pc.files.DirectoryExists(L"C:\\Temp\\7ZipSfx.000"), !c.whole);
        EXPECT_FALSE(pc.files.FileExists(L"C:\\Temp\\7ZipSfx.000\\dotnetfx35.exe"));
        EXPECT_FALSE(pc.files.DirectoryExists(L"C:\\Temp\\7ZipSfx.000\\Data"));
    }
}

TEST_F(FilePlacementTest, DeleteFolderReportsWhatTheShellCouldNotDelete) {
    // The held-open file cannot be deleted; the second file can.
    pc_.files.AddFile(L"C:\\Temp\\7ZipSfx.000\\7za.exe", {.heldOpen = true});
    pc_.files.AddFile(L"C:\\Temp\\7ZipSfx.000\\DB.7z");
    // A partial delete counts as failure, yet whatever could be removed is still gone.
    EXPECT_FALSE(toolkit::DeleteFolder(Form().Context(), L"C:\\Temp\\7ZipSfx.000",
                                       toolkit::FolderPart::Whole));
    EXPECT_TRUE(pc_.files.FileExists(L"C:\\Temp\\7ZipSfx.000\\7za.exe"));
    EXPECT_FALSE(pc_.files.FileExists(L"C:\\Temp\\7ZipSfx.000\\DB.7z"));
    // A folder that does not exist also gives false rather than a success with nothing to do.
    EXPECT_FALSE(
        toolkit::DeleteFolder(Form().Context(), L"C:\\Temp\\Missing", toolkit::FolderPart::Whole));
}

}  // namespace
}  // namespace dovani::test
