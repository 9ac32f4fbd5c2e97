/*
 * Exercises SetupButtonClick, which normalises the selection, then checks the install folder and
 * any earlier installation, locks the window, and runs a chain of named steps in order until one
 * returns false or throws. It then unlocks the window and, only when every step succeeded, shows
 * the completion message and closes. The steps are recording test doubles, so each test picks
 * their outcome and checks the window's state during and after the chain. A last test checks that
 * the standard chain keeps the installation's order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/InstallDriver.h"
#include "core/Selection.h"
#include "core/StartupDetection.h"
#include "model/ComponentBoxes.h"
#include "platform/PlatformError.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {
namespace {

using namespace core;
using namespace model;

// Shown when the selection needs a folder and the edit is empty; no step runs.
const wchar_t* const kFolderMissing = L"설치 폴더를 지정하십시오.";
const wchar_t* const kCompleted = L"도바니 전문점 설치가 완료 되었습니다.";
// Shown before completion when engine entry 0 is chosen and no PowerShell version is recorded.
const wchar_t* const kRestartNotice =
    L"'Microsoft SQL Server 2008 R2 Express Edition' 설치에 필요한\r'Microsoft Windows "
    L"PowerShell'을 "
    L"설치하는 도중 시스템이 재부팅됩니다.\r재부팅 후 설치 프로그램이 자동으로 실행되지 않으면 "
    L"다시 "
    L"실행하십시오.";

// The earlier folder is embedded in parentheses between "\r" breaks, so the expected dialog must
// use the recorded folder exactly.
std::wstring FolderQuestion(const std::wstring& earlier) {
    return L"도바니 전문점 프로그램이 다음 폴더에 설치되어 있었습니다.\r(" + earlier +
           L")\r\r설치 폴더를 변경하시겠습니까?";
}

// A chain of recording steps; what each one returns or raises is up to the test.
class InstallDriver : public ::testing::Test {
  protected:
    void TearDown() override { app.ExpectDialogsDone(); }

    // Each step records its name and returns the chosen result. The checks inside run while the
    // driver holds the window, so they fail if any step runs unlocked.
    InstallStep Step(const wchar_t* name, bool result = true) {
        return {name, [this, name, result] {
                    calls.push_back(name);
                    // The window is locked while a step runs.
                    EXPECT_FALSE(app[MainPanel].enabled);
                    EXPECT_FALSE(app[CloseButton].enabled);
                    EXPECT_FALSE(app.form.Window().Form().systemMenu);
                    EXPECT_TRUE(app[ProgressPanel].visible);
                    EXPECT_EQ(app.form.Window().Form().cursor, model::Cursor::HourGlass);
                    return result;
                }};
    }

    // The given chain replaces the standard one, so no installation step runs.
    void Press(const InstallChain& chain) { SetupButtonClick(app.ctx(), chain); }

    // After the chain, the panel and close button come back while the folder edit and install
    // button stay disabled.
    void ExpectUnlocked() {
        EXPECT_TRUE(app[MainPanel].enabled);
        EXPECT_FALSE(app[SetupFolderEdit].enabled);
        EXPECT_FALSE(app[SetupButton].enabled);
        EXPECT_TRUE(app[CloseButton].enabled);
        EXPECT_TRUE(app.form.Window().Form().systemMenu);
        EXPECT_EQ(app.form.Window().Form().cursor, model::Cursor::Default);
        EXPECT_FALSE(app[ProgressPanel].visible);
    }

    void SetFolder(const std::wstring& folder) {
        app.window().UserEditText(SetupFolderEdit, folder);
    }

    InstallerOnPc app;
    std::vector<std::wstring> calls;
};

TEST_F(InstallDriver, WithNothingSelectedTheChainRunsAndTheWindowClosesAfterTheCompletionMessage) {
    app.pc.dialogs.ExpectInformation(kCompleted);
    Press({Step(L"first"), Step(L"second")});
    // Steps run in the order given.
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_TRUE(app.form.Window().Form().closed);
    // The window's tag is set to 1 on completion.
    EXPECT_EQ(app.form.Window().Tag(), 1);
    ExpectUnlocked();
}

TEST_F(InstallDriver, AnEmptyChainGoesStraightToCompletion) {
    app.pc.dialogs.ExpectInformation(kCompleted);
    // Nothing can fail in an empty chain, so completion follows at once.
    Press({});
    EXPECT_TRUE(app.form.Window().Form().closed);
}

TEST_F(InstallDriver, TheFirstFailingStepEndsTheChainWithoutTheCompletionMessage) {
    // The step after the false one is never called, and neither completion nor closing follows,
    // yet the window is unlocked.
    Press({Step(L"first"), Step(L"fails", false), Step(L"never")});
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"first", L"fails"}));
    EXPECT_FALSE(app.form.Window().Form().closed);
    ExpectUnlocked();
}

TEST_F(InstallDriver, AnErrorRaisedInAStepStopsTheChainUnlocksAndReachesTheDefaultErrorBox) {
    // The exception's message is shown as it stands, with OK and the error icon.
    app.pc.dialogs.Expect({L"C:\\x.ocx: 지정된 모듈을 찾을 수 없습니다.",
                           platform::mb::Ok | platform::mb::IconError});
    InstallChain chain{
        Step(L"first"),
        {L"raises",
         []() -> bool {
             throw platform::PlatformError(L"C:\\x.ocx: 지정된 모듈을 찾을 수 없습니다.");
         }},
        Step(L"never")};
    Press(chain);
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"first"}));
    ASSERT_EQ(app.pc.dialogs.Shown().size(), 1u);
    EXPECT_EQ(app.pc.dialogs.Shown()[0].caption, L"DovaniMart Setup");
    EXPECT_FALSE(app.form.Window().Form().closed);
    ExpectUnlocked();
}

TEST_F(InstallDriver, AnEmptyFolderIsRefusedBeforeAnythingIsLocked) {
    // A ticked program makes the folder required.
    app.window().UserClick(ProgramBackCheckBox);
    SetFolder(L"");
    app.pc.dialogs.ExpectError(kFolderMissing);
    Press({Step(L"never")});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(app[SetupButton].enabled) << "the user may press again";
    EXPECT_TRUE(app[CloseButton].enabled);
}

TEST_F(InstallDriver, TheFolderGetsItsBackslashAndIsCreated) {
    app.window().UserClick(ProgramPosCheckBox);
    SetFolder(L"D:\\Shop\\Pos");
    app.pc.dialogs.ExpectInformation(kCompleted);
    Press({});
    // A trailing backslash is added to the edit's text, and the folder is created before the
    // chain.
    EXPECT_EQ(app[SetupFolderEdit].caption, L"D:\\Shop\\Pos\\");
    EXPECT_TRUE(app.pc.files.DirectoryExists(L"D:\\Shop\\Pos"));
}

TEST_F(InstallDriver, AFolderThatCannotBeCreatedStopsWithItsMessage) {
    app.window().UserClick(ProgramPosCheckBox);
    SetFolder(L"Q:\\Shop");  // no such drive
    // A fixed line and the system message for error 3, the Windows code for a path not found,
    // joined by "\r".
    app.pc.dialogs.ExpectError(L"설치 폴더를 만들 수 없습니다.\r" + app.pc.system.SystemMessage(3));
    Press({Step(L"never")});
    EXPECT_TRUE(calls.empty());
}

// One row per folder-question case: what is typed, whether the question appears and its answer,
// the folder text afterwards and whether the chain runs.
struct FolderQuestionCase {
    const char* name;
    std::wstring typed;
    bool asked;
    bool yes;
    std::wstring folderAfter;
    bool chainRuns;
};

class EarlierFolder : public ::testing::TestWithParam<FolderQuestionCase> {};

TEST_P(EarlierFolder, MovingAwayFromAnEarlierInstallationIsAsked) {
    const auto& c = GetParam();
    InstallerOnPc app;
    // The earlier installation is set directly in state, so the question depends only on what is
    // typed.
    app.form.State().ProgramInstalledFolder = L"D:\\DovaniPOS\\DovoRAR\\";
    app.window().UserClick(ProgramBackCheckBox);
    app.window().UserEditText(SetupFolderEdit, c.typed);
    if (c.asked)
        app.pc.dialogs.ExpectConfirmation(FolderQuestion(L"D:\\DovaniPOS\\DovoRAR\\"), c.yes);
    if (c.chainRuns) app.pc.dialogs.ExpectInformation(kCompleted);
    bool ran = false;
    // The single step sets ran and returns true, so ran shows whether the chain was reached.
    SetupButtonClick(app.ctx(), {{L"step", [&] { return ran = true; }}});
    EXPECT_EQ(ran, c.chainRuns);
    EXPECT_EQ(app[SetupFolderEdit].caption, c.folderAfter);
    app.ExpectDialogsDone();
}

// Only a missing trailing backslash is forgiven: a letter-case difference still raises the
// question, and declining restores the earlier folder and skips the chain.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierFolder,
    ::testing::Values(FolderQuestionCase{"SameFolderWithoutBackslash", L"D:\\DovaniPOS\\DovoRAR",
                                         false, false, L"D:\\DovaniPOS\\DovoRAR\\", true},
                      FolderQuestionCase{"OnlyLetterCaseDiffers", L"d:\\dovanipos\\dovorar\\", true,
                                         true, L"d:\\dovanipos\\dovorar\\", true},
                      FolderQuestionCase{"AnotherFolderAccepted", L"D:\\Shop", true, true,
                                         L"D:\\Shop\\", true},
                      FolderQuestionCase{"AnotherFolderDeclined", L"E:\\Shop", true, false,
                                         L"D:\\DovaniPOS\\DovoRAR\\", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallDriver, WithoutAnEarlierInstallationAnyFolderIsTakenWithoutAQuestion) {
    FindInstalledFolder(app.ctx());  // proposes D:\DovaniPOS\DovoRAR\ on an empty PC
    app.window().UserClick(ProgramBackCheckBox);
    // FindInstalledFolder fills the edit but records no earlier installation, so the typed folder
    // is taken as it is.
    SetFolder(L"D:\\Elsewhere");
    app.pc.dialogs.ExpectInformation(kCompleted);
    Press({});
    EXPECT_TRUE(app.pc.files.DirectoryExists(L"D:\\Elsewhere"));
}

// ---- normalisation of the selection ----

TEST_F(InstallDriver, AVanBoxWithoutANetworkIsClearedAndNeedsNoFolder) {
    // Without a network the VAN box is cleared and its security module reset, and with nothing
    // else selected no folder is required.
    app.window().UserClick(VANModuleCheckBox);
    app.window().UserSelect(VANSecurityModuleComboBox, 2);
    SetFolder(L"");
    app.pc.dialogs.ExpectInformation(kCompleted);
    Press({});
    EXPECT_FALSE(app[VANModuleCheckBox].checked);
    EXPECT_EQ(app[VANSecurityModuleComboBox].itemIndex, 0);
    // The label colour is one the selection rules set, showing they ran again after the box was
    // cleared.
    EXPECT_EQ(*app[VANModuleLabel].textColour, model::Colour::Rgb(238, 238, 238))
        << "the rules ran again";
}

TEST_F(InstallDriver, AnEngineAloneBringsItsDatabaseFilesAndTheFolderCheck) {
    // Choosing an engine checks and enables the database files box, and that selection needs a
    // folder, so the empty one is refused.
    app.window().UserClick(SQLEngineCheckBox);
    app.window().UserSelect(SQLEngineComboBox, 1);
    SetFolder(L"");
    app.pc.dialogs.ExpectError(kFolderMissing);
    Press({});
    EXPECT_TRUE(app[SQLDBFileCheckBox].checked);
    EXPECT_TRUE(app[SQLDBFileCheckBox].enabled);
}

TEST_F(InstallDriver, DatabaseFilesStayWithAPresentEngineAndGoWithoutAnEngine) {
    {
        // A separate installer in its own scope, where the engine is already present; the
        // fixture's app afterwards covers the case without an engine.
        InstallerOnPc app;
        app.MakePresent(SQLEngineCheckBox);
        app.window().UserClick(SQLDBFileCheckBox);
        app.window().UserEditText(SetupFolderEdit, L"D:\\Pos");
        app.pc.dialogs.ExpectInformation(kCompleted);
        SetupButtonClick(app.ctx(), {});
        // With a present engine the database files stay selected.
        EXPECT_TRUE(IsSelected(app.window(), SQLDBFileCheckBox));
        app.ExpectDialogsDone();
    }
    app.window().UserClick(SQLDBFileCheckBox);
    SetFolder(L"");  // no folder is asked for once the files are cleared
    app.pc.dialogs.ExpectInformation(kCompleted);
    Press({});
    EXPECT_FALSE(app[SQLDBFileCheckBox].checked);
}

TEST_F(InstallDriver, TheRestartNoticeComesOnlyFor2008R2WithoutPowerShell) {
    struct Case {
        int engine;
        double powerShell;
        bool notice;
    };
    // Engine entry 0 without PowerShell shows the notice before completion; entry 1, or a recorded
    // PowerShell version, shows only completion.
    for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1.0, false}}) {
        InstallerOnPc app;
        app.form.State().PowerShellVersion = c.powerShell;
        app.window().UserClick(SQLEngineCheckBox);
        app.window().UserSelect(SQLEngineComboBox, c.engine);
        app.window().UserEditText(SetupFolderEdit, L"D:\\Pos");
        if (c.notice) app.pc.dialogs.ExpectInformation(kRestartNotice);
        app.pc.dialogs.ExpectInformation(kCompleted);
        SetupButtonClick(app.ctx(), {});
        app.ExpectDialogsDone();
    }
}

TEST_F(InstallDriver, TheInstallButtonRunsTheDriverThroughTheWindow) {
    app.pc.dialogs.ExpectInformation(kCompleted);
    // Clicking the window's own button reaches the same driver; with nothing selected it completes
    // and closes.
    app.window().UserClick(SetupButton);
    EXPECT_TRUE(app.form.Window().Form().closed);
}

TEST_F(InstallDriver, TheCloseButtonClosesOnlyWhileEnabled) {
    // CloseButtonClick checks the button's enabled state itself, so while it is disabled the
    // window stays open.
    app.window().SetEnabled(CloseButton, false);
    app.form.CloseButtonClick();
    EXPECT_FALSE(app.form.Window().Form().closed);
    app.window().SetEnabled(CloseButton, true);
    app.form.CloseButtonClick();
    EXPECT_TRUE(app.form.Window().Form().closed);
}

// Steps join the standard chain as they are built; those there keep the installation's order.
TEST(StandardChain, ItsStepsKeepTheInstallationsOrder) {
    const std::vector<std::wstring> order = {L"InstallDotNetFramework", L"InstallWindowsInstaller",
                                             L"InstallPowerShell",      L"InstallSQLEngine",
                                             L"InstallSQLDBFile",       L"InstallProgramFiles",
                                             L"InstallVANModule",       L"InstallFonts",
                                             L"InstallExtraComponents", L"SetupEnvironment"};
    InstallerOnPc app;
    const toolkit::UpdateServer server;
    std::vector<std::wstring> names;
    // Only the step names are read here; no step is run.
    for (const auto& step : StandardInstallChain(app.ctx(), app.form.Database(), server,
                                                 app.form.EnvironmentServices()))
        names.push_back(step.name);
    // Every step in the list must be somewhere in the chain.
    for (const auto* step :
         {L"InstallDotNetFramework", L"InstallWindowsInstaller", L"InstallPowerShell",
          L"InstallSQLEngine", L"InstallSQLDBFile", L"InstallProgramFiles", L"InstallVANModule",
          L"InstallFonts", L"InstallExtraComponents", L"SetupEnvironment"}) {
        EXPECT_THAT(names, ::testing::Contains(step));
    }
    // Each name is searched for from the previous match onward, so a name that comes earlier in
    // order than the one before it is not found; once a search fails, next stays at the end and
    // every later name is reported too.
    auto next = order.begin();
    for (const auto& name : names) {
        next = std::find(next, order.end(), name);
        EXPECT_NE(next, order.end())
            << "out of order or unknown: " << std::string(name.begin(), name.end());
    }
}

}  // namespace
}  // namespace dovani::testing
