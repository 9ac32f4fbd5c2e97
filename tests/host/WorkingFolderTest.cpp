// The choice of the working folder at start and what the exit deletes of it.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/WorkingFolder.h"
#include "tests/host/support/SimTestSupport.h"

namespace dovani::test {
namespace {

// The simulated PC's temporary folder; every expected numbered path is built on it.
const std::wstring kTemp = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\";

// Gives kTemp plus a three-digit folder name ending in a backslash, so 2 gives 7ZipSfx.002 plus a
// backslash. 32 characters hold any n up to 999.
std::wstring Numbered(int n) {
    wchar_t name[32];
    std::swprintf(name, 32, L"7ZipSfx.%03d\\", n);
    return kTemp + name;
}

class WorkingFolderTest : public SimPcTest {
  protected:
    // Choose runs the start-up folder selection on the form's context. Exit runs the form's
    // destroy handler, which is where the deletion happens.
    void Choose() { core::CleanTempFolders(Form().Context()); }
    void Exit() { Form().FormDestroy(); }
    bool Exists(const std::wstring& path) {
        return pc_.files.FileExists(path) || pc_.files.DirectoryExists(path);
    }
    // Every numbered folder holds a file of another program.
    void FillAllNumberedFolders() {
        // Folders 000 to 999 each hold a foreign file, so none of them can be taken.
        for (int n = 0; n < 1000; ++n) pc_.files.AddFile(Numbered(n) + L"other.tmp");
    }
};

// Started from inside folder 002, the installer adopts it as SourceFolder without clearing it and
// without making 000.
TEST_F(WorkingFolderTest, StartedFromThePackageWorksInThePackagesFolder) {
    const std::wstring package = Numbered(2);
    pc_.system.Settings().modulePath = package + L"DovaniShopSetup.exe";
    pc_.files.AddFile(package + L"DovaniShopSetup.exe");
    pc_.files.AddFile(package + L"other.tmp");
    Choose();
    EXPECT_EQ(State().SourceFolder, package);
    EXPECT_TRUE(Exists(package + L"other.tmp")) << "whatever lies in it stays";
    EXPECT_FALSE(Exists(Numbered(0)));
}

// Each case gets its own SimPc, and the Installer is built after the layout, so the choice sees
// only that layout. The chosen folder must exist afterwards, kept paths survive and emptied paths
// are removed.
TEST_F(WorkingFolderTest, TakesTheFirstNumberedFolderThatIsFreeOrLeftByThisInstaller) {
    const struct {
        const char* name;
        void (*layout)(sim::SimFileSystem&);
        std::wstring chosen;
        std::vector<std::wstring> kept;     // still there afterwards
        std::vector<std::wstring> emptied;  // gone afterwards
    } cases[] = {
        {"none yet", [](sim::SimFileSystem&) {}, Numbered(0), {}, {}},
        {"an empty folder",
         [](sim::SimFileSystem& f) { f.AddFolder(Numbered(0)); },
         Numbered(0),
         {},
         {}},
        {"only dot names count as empty",
         [](sim::SimFileSystem& f) { f.AddFile(Numbered(0) + L".lock"); },
         Numbered(0),
         {},
         {Numbered(0) + L".lock"}},
        {"another program's folder, then one of an earlier run",
         [](sim::SimFileSystem& f) {
             // Folder 000 holds a foreign file and is skipped. Folder 001 holds only leftovers of
             // this installer, so it is chosen and emptied.
             f.AddFile(Numbered(0) + L"other.tmp");
             f.AddFile(Numbered(1) + L"DovaniSetup.ini");
             f.AddFile(Numbered(1) + L"DB.7z");
             f.AddFile(Numbered(1) + L"Data\\x.mdf");
         },
         Numbered(1),
         {Numbered(0) + L"other.tmp"},
         {Numbered(1) + L"DovaniSetup.ini", Numbered(1) + L"DB.7z", Numbered(1) + L"Data"}},
        {"a folder name in any letter case",
         [](sim::SimFileSystem& f) { f.AddFolder(Numbered(0) + L"DOVANIPOS"); },
         Numbered(0),
         {},
         {Numbered(0) + L"DOVANIPOS"}},
        {"a file where the folder would be",
         [](sim::SimFileSystem& f) { f.AddFile(kTemp + L"7ZipSfx.000"); },
         Numbered(1),
         {kTemp + L"7ZipSfx.000"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimPc pc(sim::WindowsPreset::Win7x86);
        c.layout(pc.files);
        Installer installer(pc);
        core::CleanTempFolders(installer.form.Context());
        EXPECT_EQ(installer.form.State().SourceFolder, c.chosen);
        EXPECT_TRUE(pc.files.DirectoryExists(c.chosen));
        for (const auto& path : c.kept) EXPECT_TRUE(pc.files.FileExists(path)) << path.size();
        for (const auto& path : c.emptied) {
            EXPECT_FALSE(pc.files.FileExists(path) || pc.files.DirectoryExists(path))
                << path.size();
        }
        // The case's own PC is checked here, since TearDown checks only pc_.
        ExpectScriptDone(pc.dialogs);
    }
}

// An empty temp setting moves the numbered folders below C:\Temp.
TEST_F(WorkingFolderTest, WithoutATemporaryFolderTheNumberedFoldersGoBelowCTemp) {
    pc_.system.Settings().tempDirectory = L"";
    Choose();
    EXPECT_EQ(State().SourceFolder, L"C:\\Temp\\7ZipSfx.000\\");
}

TEST_F(WorkingFolderTest, WhenEveryNumberedFolderIsTakenTheRunMakesItsOwnAndTheExitDeletesOnlyIt) {
    FillAllNumberedFolders();
    // With 000 to 999 taken and DovaniSetup.000 in use, the run makes DovaniSetup.001. The exit
    // removes that folder, including the file added later, and nothing else.
    pc_.files.AddFolder(kTemp + L"DovaniSetup.000");  // another run's, still working
    pc_.files.AddFile(kTemp + L"unrelated.log");
    Choose();
    const std::wstring own = kTemp + L"DovaniSetup.001\\";
    ASSERT_EQ(State().SourceFolder, own);
    pc_.files.AddFile(own + L"DB.7z");

    Exit();
    EXPECT_FALSE(Exists(own));
    EXPECT_TRUE(Exists(kTemp + L"DovaniSetup.000"));
    EXPECT_TRUE(Exists(kTemp + L"unrelated.log"));
    EXPECT_TRUE(Exists(Numbered(999) + L"other.tmp"));
}

// When no folder can be created, SourceFolder is the temp folder itself. The exit then issues no
// shell delete at all, so the temp folder is not emptied.
TEST_F(WorkingFolderTest, WhenNoFolderCanBeMadeTheExitLeavesTheTemporaryFolderAlone) {
    // The temporary folder lies on a drive that is gone: nothing can be created below it.
    const std::wstring gone = L"Q:\\Temp\\";
    pc_.system.Settings().tempDirectory = gone;
    Choose();
    EXPECT_EQ(State().SourceFolder, gone);

    Exit();
    EXPECT_TRUE(pc_.files.ShellDeleteLog().empty());
}

// A file held open by the checker would block the deletion, so the exit must release it first for
// the folder to go.
TEST_F(WorkingFolderTest, TheExitReleasesHeldDownloadsBeforeDeletingTheirFolder) {
    Choose();
    const std::wstring file = State().SourceFolder + L"7za.exe";
    pc_.files.AddFile(file, {.contents = "checked"});
    // ASSERT stops the test if the hold failed, since the release would then prove nothing.
    ASSERT_TRUE(pc_.checkAndHold.HoldAndHashFile(file));
    ASSERT_TRUE(pc_.files.IsHeldOpen(file));

    Exit();
    EXPECT_FALSE(Exists(State().SourceFolder));
}

}  // namespace
}  // namespace dovani::test
