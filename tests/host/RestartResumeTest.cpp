// The record of a selection across a restart, the run-once entry, the restart request and the
// compatibility layer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/RestartResume.h"
#include "model/SetupCommonConst.h"
#include "tests/host/SelectionTestSupport.h"
#include "tests/host/support/SimTestSupport.h"

namespace dovani::testing {
namespace {

using namespace core;
using namespace model;
using platform::RootKey;

// The run-once key sits under LocalMachine; SaveSetupState writes into it only if the key already
// exists.
const wchar_t* const kRunOnce = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The compatibility layer entries are written under CurrentUser.
const wchar_t* const kLayers =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
const wchar_t* const kRestartNotice =
    L"지금 'Microsoft Windows'를 재시작 해야합니다.\r열려있는 모든 프로그램을 닫고 '확인'을 눌러 "
    L"주십시오.";

class RestartResumeTest : public ::testing::Test {
  protected:
    void TearDown() override { app.ExpectDialogsDone(); }

    // Reads a value under the product key; it is nullopt once a load or an unsave has deleted it.
    std::optional<std::wstring> Saved(const wchar_t* name) {
        return app.pc.registry.ReadString(RootKey::LocalMachine, ProductRegistryKey, name);
    }
    // SetupFolder is written only for a non-empty folder, so the default leaves that value absent.
    void SaveOption(const std::wstring& option, const std::wstring& folder = L"") {
        app.pc.registry.WriteString(RootKey::LocalMachine, ProductRegistryKey, L"SetupOption",
                                    option);
        if (!folder.empty()) {
            app.pc.registry.WriteString(RootKey::LocalMachine, ProductRegistryKey, L"SetupFolder",
                                        folder);
        }
    }
    // Ticks, then rows, as a user would pick them.
    void Pick(ControlId box, ControlId list = ControlId{}, int row = 0) {
        app.window().SetChecked(box, true);
        if (list != ControlId{}) app.window().UserSelect(list, row);
    }

    InstallerOnPc app;
};

// The text has nine characters: the first two are the program boxes and the third is the VAN box,
// each 0 or 1. Next come a two-digit VAN row, one security row, then the engine flag and row, then
// the database flag. An unticked box leaves its rows blank, so the empty window gives "000   0 0".
// Here VAN row 4 becomes "04" and security row 1 becomes "1".
TEST_F(RestartResumeTest, TheOptionTextRecordsSelectedBoxesAndTheirRows) {
    EXPECT_EQ(SetupOptionText(app.window()), L"000   0 0");
    Pick(ProgramBackCheckBox);
    Pick(ProgramPosCheckBox);
    Pick(VANModuleCheckBox, VANModuleComboBox, 4);
    app.window().UserSelect(VANSecurityModuleComboBox, 1);
    Pick(SQLEngineCheckBox, SQLEngineComboBox, 0);
    Pick(SQLDBFileCheckBox);
    EXPECT_EQ(SetupOptionText(app.window()), L"111041101");
}

// A present component is recorded as 0 even though its box shows ticked.
TEST_F(RestartResumeTest, PresentComponentsAreRecordedAsNotSelected) {
    app.MakePresent(ProgramBackCheckBox);
    Pick(SQLEngineCheckBox, SQLEngineComboBox, 0);
    Pick(SQLDBFileCheckBox);
    EXPECT_EQ(SetupOptionText(app.window()), L"000   101");
}

// The run-once value is named after the application title and holds the quoted module path. Saving
// with false removes it and both product values.
TEST_F(RestartResumeTest, SavingWritesTheRunOnceEntryTheOptionAndTheFolder) {
    app.pc.registry.CreateKey(RootKey::LocalMachine, kRunOnce);
    Pick(SQLEngineCheckBox, SQLEngineComboBox, 0);
    app.window().SetCaption(SetupFolderEdit, L"D:\\DovaniPOS\\DovoRAR\\");
    SaveSetupState(app.ctx(), true);
    EXPECT_EQ(app.pc.registry.ReadString(RootKey::LocalMachine, kRunOnce, ApplicationTitle),
              L"\"" + app.pc.system.ModulePath() + L"\"");
    EXPECT_EQ(Saved(L"SetupOption"), L"000   100");
    EXPECT_EQ(Saved(L"SetupFolder"), L"D:\\DovaniPOS\\DovoRAR\\");

    SaveSetupState(app.ctx(), false);
    EXPECT_FALSE(app.pc.registry.ValueExists(RootKey::LocalMachine, kRunOnce, ApplicationTitle));
    EXPECT_EQ(Saved(L"SetupOption"), std::nullopt);
    EXPECT_EQ(Saved(L"SetupFolder"), std::nullopt);
}

// When a package path is set it is recorded instead of the module, quoted so that its space does
// not split it. If the run-once key is missing, the option is still saved but the key is not
// created.
TEST_F(RestartResumeTest, AStartedPackageIsWhatRunsOnceAndAMissingKeyIsNotMade) {
    app.pc.registry.CreateKey(RootKey::LocalMachine, kRunOnce);
    app.form.State().SevenZipSetupFile = L"C:\\Temp Package\\ShopSetup.exe";
    SaveSetupState(app.ctx(), true);
    EXPECT_EQ(app.pc.registry.ReadString(RootKey::LocalMachine, kRunOnce, ApplicationTitle),
              L"\"C:\\Temp Package\\ShopSetup.exe\"");

    app.pc.registry.DeleteKey(RootKey::LocalMachine, kRunOnce);
    SaveSetupState(app.ctx(), true);
    EXPECT_FALSE(app.pc.registry.KeyExists(RootKey::LocalMachine, kRunOnce));
    EXPECT_TRUE(Saved(L"SetupOption").has_value());
}

// A full record ticks the boxes, selects the rows, fills the folder and returns true, then deletes
// both values so that a later start does not restore them again.
TEST_F(RestartResumeTest, AFullRecordRestoresTicksAndRowsAndIsConsumed) {
    SaveOption(L"111041101", L"E:\\Shop\\");
    EXPECT_TRUE(LoadSetupState(app.ctx()));
    for (ControlId box : {ProgramBackCheckBox, ProgramPosCheckBox, VANModuleCheckBox,
                          SQLEngineCheckBox, SQLDBFileCheckBox}) {
        EXPECT_TRUE(app[box].checked) << box;
    }
    EXPECT_EQ(app[VANModuleComboBox].itemIndex, 4);
    EXPECT_EQ(app[VANSecurityModuleComboBox].itemIndex, 1);
    EXPECT_EQ(app[SQLEngineComboBox].itemIndex, 0);
    EXPECT_EQ(app[SetupFolderEdit].caption, L"E:\\Shop\\");
    EXPECT_EQ(Saved(L"SetupOption"), std::nullopt);
    EXPECT_EQ(Saved(L"SetupFolder"), std::nullopt);
}

// Blank VAN digits select no row (-1), while a blank security row falls to row 0; the engine row
// here is an explicit 0.
TEST_F(RestartResumeTest, BlanksSelectNoVanRowAndTheFirstModuleAndEngineRows) {
    SaveOption(L"000   101");
    EXPECT_TRUE(LoadSetupState(app.ctx()));
    EXPECT_FALSE(app[ProgramBackCheckBox].checked);
    EXPECT_FALSE(app[VANModuleCheckBox].checked);
    EXPECT_EQ(app[VANModuleComboBox].itemIndex, -1);
    EXPECT_EQ(app[VANSecurityModuleComboBox].itemIndex, 0);
    EXPECT_TRUE(app[SQLEngineCheckBox].checked);
    EXPECT_EQ(app[SQLEngineComboBox].itemIndex, 0);
    EXPECT_TRUE(app[SQLDBFileCheckBox].checked);
}

// A record shorter than nine characters restores no ticks and returns false, but the folder is
// still restored and both values deleted, so the second load finds nothing.
TEST_F(RestartResumeTest, AShortRecordRestoresOnlyTheFolderAndIsConsumed) {
    SaveOption(L"11", L"E:\\Shop\\");
    EXPECT_FALSE(LoadSetupState(app.ctx()));
    EXPECT_FALSE(app[ProgramBackCheckBox].checked);
    EXPECT_EQ(app[SetupFolderEdit].caption, L"E:\\Shop\\");
    EXPECT_EQ(Saved(L"SetupOption"), std::nullopt);
    EXPECT_EQ(Saved(L"SetupFolder"), std::nullopt);
    EXPECT_FALSE(LoadSetupState(app.ctx())) << "nothing saved";
}

// Each case builds its own installer, so a record consumed by one load cannot affect the next. The
// trace narrows the nine ASCII characters by truncation.
TEST_F(RestartResumeTest, DamagedRowsSelectNothingThatDoesNotExist) {
    const struct {
        const wchar_t* option;
        int van, security, engine;
    } cases[] = {
        {L"00199x1x1", -1, 0, 0},  // letters read as 0, a VAN row beyond the list as none
        {L"001-19191", -1, -1, -1},
        {L"001 0 1 1", 0, 0, 0},  // " 0" is not a number: row 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option, c.option + 9));
        InstallerOnPc pc;
        pc.pc.registry.WriteString(RootKey::LocalMachine, ProductRegistryKey, L"SetupOption",
                                   c.option);
        EXPECT_TRUE(LoadSetupState(pc.ctx()));
        EXPECT_EQ(pc[VANModuleComboBox].itemIndex, c.van);
        EXPECT_EQ(pc[VANSecurityModuleComboBox].itemIndex, c.security);
        EXPECT_EQ(pc[SQLEngineComboBox].itemIndex, c.engine);
        pc.ExpectDialogsDone();
    }
}

// The notice comes first; then the privilege is requested before the reboot, and no process is
// started.
TEST_F(RestartResumeTest, TheRestartIsAnnouncedThenRequestedWithThePrivilege) {
    app.pc.dialogs.ExpectInformation(kRestartNotice);
    RestartWindows(app.ctx());
    EXPECT_THAT(app.pc.power.requests, ::testing::ElementsAre("privilege", "reboot"));
    EXPECT_TRUE(app.pc.processes.Starts().empty());
}

// When the stopper exists in the SoftXpand folder, it is run hidden with /R and waited for, and
// Windows itself is not asked to restart.
TEST_F(RestartResumeTest, OnASoftXpandHostItsStopperRestartsTheMachine) {
    app.form.State().SoftXpandFolder = L"C:\\Program Files\\SoftXpand\\";
    app.pc.files.AddFile(L"C:\\Program Files\\SoftXpand\\MfStopper.exe");
    app.pc.dialogs.ExpectInformation(kRestartNotice);
    RestartWindows(app.ctx());
    const auto starts = app.pc.processes.Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].file, L"C:\\Program Files\\SoftXpand\\MfStopper.exe");
    EXPECT_EQ(starts[0].parameters, L"/R");
    EXPECT_FALSE(starts[0].shown);
    EXPECT_TRUE(starts[0].waited);
    EXPECT_TRUE(app.pc.power.requests.empty());
}

// Major version 5 writes nothing, not even the key. From 6 on, both the running module and the
// package get WINXPSP2.
TEST_F(RestartResumeTest, CompatibilityEntriesOnlyFromVistaOn) {
    app.form.State().SevenZipSetupFile = L"D:\\Pkg\\ShopSetup.exe";
    app.form.State().WindowsMajorVersion = 5;
    SetCompatibilityMode(app.ctx());
    EXPECT_FALSE(app.pc.registry.KeyExists(RootKey::CurrentUser, kLayers));

    app.form.State().WindowsMajorVersion = 6;
    SetCompatibilityMode(app.ctx());
    const auto layer = [&](const std::wstring& program) {
        return app.pc.registry.ReadString(RootKey::CurrentUser, kLayers, program);
    };
    EXPECT_EQ(layer(app.pc.system.ModulePath()), L"WINXPSP2");
    EXPECT_EQ(layer(L"D:\\Pkg\\ShopSetup.exe"), L"WINXPSP2");
}

// A start after a restart: the whole start-up, then the installation by itself.
class ResumedStartTest : public test::SimPcTest {};

// The saved all-zero record, with no folder, is loaded during start-up. FormShow then runs the
// installation with nothing selected, reports completion and closes the form; the calls follow the
// order of a real start.
TEST_F(ResumedStartTest, ARestoredSelectionStartsTheInstallation) {
    pc_.registry.WriteString(RootKey::LocalMachine, ProductRegistryKey, L"SetupOption",
                             L"000   000");
    pc_.dialogs.ExpectInformation(L"도바니 전문점 설치가 완료 되었습니다.");
    Form().FormCreate();
    Form().Window().Show();
    Form().FormShow();
    EXPECT_TRUE(Form().Window().Form().closed);
    test::ExpectScriptDone(pc_.dialogs);
}

}  // namespace
}  // namespace dovani::testing
