// The supplementary components: themes, the remote-support control, Flash, the run-time
// libraries by Windows version, and the registry files the program files brought.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "deployment/ExtraComponents.h"
#include "platform/PlatformError.h"
#include "tests/host/PackageTestSupport.h"

namespace dovani::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The installation folder the window names; the placed registry files are looked for here.
const std::wstring kSetup = L"D:\\DovaniPOS\\DovoRAR\\";
// The folder where the remote-support control and its inf file are copied and the control is
// registered.
const std::wstring kControls = L"C:\\Windows\\Downloaded Program Files\\";

// A Korean Windows 7 with the back-office program selected, its installation folder, and every
// extra on the update server.
class ExtrasPc : public PackagePc {
  public:
    // Each extra is published; the control and both libraries carry distinct contents so tests can
    // tell which copy landed where.
    ExtrasPc() {
        Window().SetChecked(model::ProgramBackCheckBox, true);
        Window().SetCaption(model::SetupFolderEdit, kSetup);
        app.pc.files.AddFolder(kSetup);
        Windows(6, 1);
        for (const auto* name : {L"7za.exe", L"Themes.7z", L"ezHelpClient.inf",
                                 L"install_flash_player_ax.exe", L"install_flash_player.exe"}) {
            Publish(name);
        }
        Publish(L"ezHelpClientCotrol.ocx", "MZ remote support");
        Publish(L"MSVCP71.dll", "MZ msvcp71");
        Publish(L"MSVCR71.dll", "MZ msvcr71");
    }
    // Checks the dialogs on destruction rather than in TearDown, because
    // TheRuntimeLibrariesGoByWindowsVersion builds one ExtrasPc per row outside any fixture.
    ~ExtrasPc() { app.ExpectDialogsDone(); }

    bool Install() { return deployment::InstallExtraComponents(Ctx(), server); }

    // A registry file the program files brought: its checked copy in the working folder and the
    // placed one in the installation folder.
    void PlacedRegistryFile(const std::wstring& name, const std::string& body) {
        // Same body in both places. Changed.reg in RegistryFilesNotPlacedByThisRunAreLeftAlone
        // shows that differing copies are not imported.
        app.pc.files.AddFile(State().SourceFolder + name, {.contents = body});
        app.pc.files.AddFile(kSetup + name, {.contents = body});
    }
    bool Exists(const std::wstring& path) { return app.pc.files.FileExists(path); }
    std::string At(const std::wstring& path) {
        return app.pc.files.ReadBytes(path).value_or("<none>");
    }
};

// The protected base puts ExtrasPc's helpers and members directly into every test body.
class ExtraComponentsTest : public ::testing::Test, protected ExtrasPc {};

TEST_F(ExtraComponentsTest, EveryExtraInItsPlaceOnWindows7) {
    EXPECT_TRUE(Install());
    // Fetch order goes pair by pair: the archiver and themes, the control and its inf, the two
    // installers, then the two libraries.
    EXPECT_THAT(Fetched(),
                ElementsAre(L"7za.exe", L"Themes.7z", L"ezHelpClientCotrol.ocx",
                            L"ezHelpClient.inf", L"install_flash_player_ax.exe",
                            L"install_flash_player.exe", L"MSVCP71.dll", L"MSVCR71.dll"));
    const std::wstring& source = State().SourceFolder;
    // Three runs: the archiver extracts Themes.7z from the working folder into the themes folder,
    // overwriting without asking and with both paths quoted, then each installer runs with
    // -install.
    EXPECT_THAT(Runs(),
                ElementsAre(Ran{L"7za.exe", L"x -y -o\"C:\\Windows\\Resources\\Themes\" \"" +
                                                source + L"Themes.7z\""},
                            Ran{L"install_flash_player_ax.exe", L"-install"},
                            Ran{L"install_flash_player.exe", L"-install"}));
    for (const auto& start : app.pc.processes.Starts()) {
        EXPECT_FALSE(start.shown);
        EXPECT_TRUE(start.waited);
    }
    EXPECT_TRUE(app.pc.files.DirectoryExists(L"C:\\Windows\\Resources\\Themes"));
    EXPECT_EQ(At(kControls + L"ezHelpClientCotrol.ocx"), "MZ remote support");
    EXPECT_TRUE(Exists(kControls + L"ezHelpClient.inf"));
    // The control is registered once, through its register entry, at its copy in kControls rather
    // than in the working folder.
    ASSERT_EQ(app.pc.comLibraries.Calls().size(), 1u);
    EXPECT_EQ(app.pc.comLibraries.Calls()[0].path, kControls + L"ezHelpClientCotrol.ocx");
    EXPECT_EQ(app.pc.comLibraries.Calls()[0].entry, platform::ComServerEntry::Register);
    EXPECT_EQ(At(L"C:\\Windows\\MSVCP71.dll"), "MZ msvcp71");
    EXPECT_EQ(At(L"C:\\Windows\\MSVCR71.dll"), "MZ msvcr71");
}

// A server gets neither the archiver nor the themes, so only the two installers run.
TEST_F(ExtraComponentsTest, AServerGetsNoThemesButEverythingElse) {
    State().WindowsServer = true;
    EXPECT_TRUE(Install());
    EXPECT_THAT(Fetched(), ElementsAre(L"ezHelpClientCotrol.ocx", L"ezHelpClient.inf",
                                       L"install_flash_player_ax.exe", L"install_flash_player.exe",
                                       L"MSVCP71.dll", L"MSVCR71.dll"));
    EXPECT_FALSE(app.pc.files.DirectoryExists(L"C:\\Windows\\Resources\\Themes"));
    EXPECT_EQ(Runs().size(), 2u);
    EXPECT_EQ(app.pc.comLibraries.Calls().size(), 1u);
}

TEST(ExtraComponents, TheRuntimeLibrariesGoByWindowsVersion) {
    const struct {
        int major, minor;
        bool windowsFolder;
    } rows[] = {{5, 1, false}, {5, 2, false}, {6, 0, false}, {6, 1, true},
                {6, 2, false}, {6, 3, false}, {10, 0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.major << "." << row.minor);
        // A fresh PC per row means a library copied by one row cannot hide a wrong folder in the
        // next.
        ExtrasPc pc;
        pc.Windows(row.major, row.minor);
        EXPECT_TRUE(pc.Install());
        const std::wstring chosen =
            row.windowsFolder ? L"C:\\Windows\\" : L"C:\\Windows\\system32\\";
        const std::wstring other =
            row.windowsFolder ? L"C:\\Windows\\system32\\" : L"C:\\Windows\\";
        EXPECT_TRUE(pc.Exists(chosen + L"MSVCP71.dll"));
        EXPECT_TRUE(pc.Exists(chosen + L"MSVCR71.dll"));
        EXPECT_FALSE(pc.Exists(other + L"MSVCP71.dll"));
    }
}

TEST_F(ExtraComponentsTest, ALibraryAlreadyThereIsNeverReplaced) {
    // The existing library is kept even though its contents differ; the other library is still
    // copied.
    app.pc.files.AddFile(L"C:\\Windows\\MSVCR71.dll", {.contents = "MZ the user's own"});
    EXPECT_TRUE(Install());
    EXPECT_EQ(At(L"C:\\Windows\\MSVCR71.dll"), "MZ the user's own");
    EXPECT_EQ(At(L"C:\\Windows\\MSVCP71.dll"), "MZ msvcp71");
}

TEST_F(ExtraComponentsTest, AControlWhoseInfDidNotCopyIsNotRegistered) {
    // The held-open inf cannot be replaced. Answering no to the confirmation skips registration,
    // yet the step still returns true and the other three runs happen.
    app.pc.files.AddFile(kControls + L"ezHelpClient.inf", {.heldOpen = true});
    app.pc.dialogs.ExpectConfirmation(
        L"'ezHelpClient.inf' 파일이 실행 중이거나 열려있어 설치할 수 없습니다.\r설치를 계속 하려면 "
        L"해당 프로그램을 종료하고 '예'를 누르십시오.\r'아니요'를 누르면 설치가 중단됩니다.",
        false);
    EXPECT_TRUE(Install());
    EXPECT_TRUE(Exists(kControls + L"ezHelpClientCotrol.ocx"));
    EXPECT_THAT(app.pc.comLibraries.Calls(), IsEmpty());
    EXPECT_EQ(Runs().size(), 3u) << "the other extras go on";
}

TEST_F(ExtraComponentsTest, AControlThatDoesNotRegisterEndsTheStepWithAnError) {
    // Republishing the control with non-library contents makes registration fail with a
    // PlatformError. Only the themes extraction ran before it.
    Publish(L"ezHelpClientCotrol.ocx", "not a library");
    EXPECT_THROW(Install(), platform::PlatformError);
    EXPECT_EQ(Runs().size(), 1u) << "only the themes came before";
}

TEST_F(ExtraComponentsTest, AnExtraMissingOneFileIsLeftOut) {
    // Removing one file from each of two pairs drops both pairs entirely: no runs and no themes
    // folder. The control and the libraries still install.
    app.pc.http.Remove(kCommonFolder + L"install_flash_player.exe");
    app.pc.http.Remove(kCommonFolder + L"Themes.7z");
    EXPECT_TRUE(Install());
    EXPECT_THAT(Runs(), IsEmpty());
    EXPECT_FALSE(app.pc.files.DirectoryExists(L"C:\\Windows\\Resources\\Themes"));
    EXPECT_EQ(app.pc.comLibraries.Calls().size(), 1u);
    EXPECT_TRUE(Exists(L"C:\\Windows\\MSVCP71.dll"));
}

TEST_F(ExtraComponentsTest, WithoutAProgramNothingIsFetched) {
    // With no program ticked or present, nothing is requested over HTTP. The placed Shop.reg is
    // not imported either, so it stays.
    Window().SetChecked(model::ProgramBackCheckBox, false);
    PlacedRegistryFile(L"Shop.reg", "REGEDIT4");
    EXPECT_TRUE(Install());
    EXPECT_THAT(app.pc.http.Requests(), IsEmpty());
    EXPECT_THAT(Runs(), IsEmpty());
    EXPECT_TRUE(Exists(kSetup + L"Shop.reg"));
}

TEST_F(ExtraComponentsTest, APresentProgramCountsAsTicked) {
    // A disabled, ticked POS box counts as a selected program, so all eight files are fetched.
    Window().SetChecked(model::ProgramBackCheckBox, false);
    Window().SetEnabled(model::ProgramPosCheckBox, false);
    Window().SetChecked(model::ProgramPosCheckBox, true);
    EXPECT_TRUE(Install());
    EXPECT_EQ(Fetched().size(), 8u);
}

TEST_F(ExtraComponentsTest, RegistryFilesTheProgramsBroughtAreImportedSilentlyAndRemoved) {
    State().WindowsServer = true;
    PlacedRegistryFile(L"Shop.reg", "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DovaniPOS]\r\n");
    PlacedRegistryFile(L"Pos.reg", "REGEDIT4\r\n");
    app.pc.files.AddFile(kSetup + L"Config.ini");
    EXPECT_TRUE(Install());
    const std::wstring& source = State().SourceFolder;
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 4u);
    // Runs 0 and 1 are the installers. regedit then imports silently (/s) from the checked copy in
    // the working folder, hidden and waited for, one file per run.
    EXPECT_EQ(runs[2], (Ran{L"regedit.exe", L"/s \"" + source + L"Shop.reg\""}));
    EXPECT_EQ(runs[3], (Ran{L"regedit.exe", L"/s \"" + source + L"Pos.reg\""}));
    EXPECT_FALSE(app.pc.processes.Starts()[2].shown);
    EXPECT_TRUE(app.pc.processes.Starts()[2].waited);
    // Each imported copy is deleted from the installation folder, while Config.ini beside it is
    // untouched.
    EXPECT_FALSE(Exists(kSetup + L"Shop.reg"));
    EXPECT_FALSE(Exists(kSetup + L"Pos.reg"));
    EXPECT_TRUE(Exists(kSetup + L"Config.ini"));
}

TEST_F(ExtraComponentsTest, ARegistryFileRegeditCannotBeStartedForStays) {
    State().WindowsServer = true;
    PlacedRegistryFile(L"Shop.reg", "REGEDIT4\r\n");
    // When regedit cannot start, the placed file stays and the step still succeeds.
    FailsToStart(L"regedit.exe", 5);
    EXPECT_TRUE(Install());
    EXPECT_TRUE(Exists(kSetup + L"Shop.reg"));
}

// Whoever may write the installation folder must not reach the registry through the installer:
// only the registry files this run fetched, checked and placed are imported.
TEST_F(ExtraComponentsTest, RegistryFilesNotPlacedByThisRunAreLeftAlone) {
    // Three cases are left alone: a file only in the installation folder, one whose two copies
    // differ, and one named with a leading dot.
    State().WindowsServer = true;
    app.pc.files.AddFile(kSetup + L"Planted.reg", {.contents = "REGEDIT4\r\n"});
    app.pc.files.AddFile(State().SourceFolder + L"Changed.reg", {.contents = "REGEDIT4\r\n"});
    app.pc.files.AddFile(kSetup + L"Changed.reg", {.contents = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE]"});
    PlacedRegistryFile(L".hidden.reg", "REGEDIT4\r\n");
    EXPECT_TRUE(Install());
    EXPECT_EQ(Runs().size(), 2u) << "Flash only";
    EXPECT_TRUE(Exists(kSetup + L"Planted.reg"));
    EXPECT_TRUE(Exists(kSetup + L"Changed.reg"));
    EXPECT_TRUE(Exists(kSetup + L".hidden.reg"));
}

TEST_F(ExtraComponentsTest, WithoutAnInstallationFolderNoRegistryFileIsLookedFor) {
    State().WindowsServer = true;
    // With an empty folder caption, neither the working folder nor the current directory is
    // searched for registry files.
    Window().SetCaption(model::SetupFolderEdit, L"");
    app.pc.files.AddFile(State().SourceFolder + L"Shop.reg", {.contents = "REGEDIT4\r\n"});
    app.pc.files.AddFile(app.pc.files.CurrentDirectory() + L"\\Shop.reg",
                         {.contents = "REGEDIT4\r\n"});
    EXPECT_TRUE(Install());
    EXPECT_EQ(Runs().size(), 2u) << "Flash only";
}

}  // namespace
}  // namespace dovani::testing
