/*
 * Checks the rules the installer window applies as the user ticks boxes, clicks labels and picks
 * list rows. Each test drives a simulated installer through user clicks and selections, then reads
 * which controls are enabled, the label colours and the rows left selected. The rules cover the
 * install button and folder edit, the SQL engine list on Windows 7 and XP, which VAN rows accept
 * which security modules, and the folder browser. Refusals appear as error dialogs, which must be
 * queued before the offending selection, and each test ends by checking that every queued dialog
 * was shown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Selection.h"
#include "model/Messages.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {
namespace {

using namespace core;
using namespace model;
using model::Colour;

// A ticked box colours its label with the system info-background colour; otherwise the label is
// light grey, 238 in each channel.
const Colour kTicked = Colour::System(model::ColorInfoBk);
const Colour kGrey = Colour::Rgb(238, 238, 238);

const wchar_t* const kEngineRefused =
    L"Microsoft SQL Server 2000 MSDE SP4은(는)\rWindows Vista, Windows 7 이상에는 설치할 수 "
    L"없습니다.";

class SelectionRules : public ::testing::Test {
  protected:
    void TearDown() override { app.ExpectDialogsDone(); }
    InstallerOnPc app;
};

// The window starts with everything enabled, and the rules do not run until the first change.
// Ticking and unticking Back leaves nothing selected, which disables the button, folder and lists.
TEST_F(SelectionRules, NothingChangesBeforeTheFirstChangeThenTheRulesRun) {
    for (auto id : {SetupButton, SetupFolderEdit, VANModuleComboBox, VANSecurityModuleComboBox,
                    SQLEngineComboBox}) {
        EXPECT_TRUE(app[id].enabled) << id;
    }
    app.window().UserClick(ProgramBackCheckBox);
    app.window().UserClick(ProgramBackCheckBox);
    for (auto id : {SetupButton, SetupFolderEdit, VANModuleComboBox, VANSecurityModuleComboBox,
                    SQLEngineComboBox}) {
        EXPECT_FALSE(app[id].enabled) << id;
    }
}

// The install button waits for a VAN row even though the lists and folder are enabled as soon as
// the box is ticked.
TEST_F(SelectionRules, TickingTheVanBoxWithoutANetworkEnablesTheListsButNotTheInstallButton) {
    app.window().UserClick(VANModuleCheckBox);
    EXPECT_TRUE(app[VANModuleComboBox].enabled);
    EXPECT_TRUE(app[VANSecurityModuleComboBox].enabled);
    EXPECT_TRUE(app[SetupFolderEdit].enabled);
    EXPECT_FALSE(app[SetupButton].enabled);
    app.window().UserSelect(VANModuleComboBox, 4);
    EXPECT_TRUE(app[SetupButton].enabled);
}

struct EnablingCase {
    const char* name;
    // Clicked in this order.
    std::vector<ControlId> ticks;  // clicked in this order
    bool setupButton;
    bool folderEdit;
    bool engineList;
};

class SelectionEnabling : public ::testing::TestWithParam<EnablingCase> {};

// A fresh installer per case, so ticks from one case never carry into the next.
TEST_P(SelectionEnabling, InstallButtonAndFolderFollowTheSelectedComponents) {
    InstallerOnPc app;
    for (auto box : GetParam().ticks) app.window().UserClick(box);
    EXPECT_EQ(app[SetupButton].enabled, GetParam().setupButton);
    EXPECT_EQ(app[SetupFolderEdit].enabled, GetParam().folderEdit);
    EXPECT_EQ(app[SQLEngineComboBox].enabled, GetParam().engineList);
    app.ExpectDialogsDone();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionEnabling,
    ::testing::Values(
        EnablingCase{"BackOffice", {ProgramBackCheckBox}, true, true, false},
        EnablingCase{"Pos", {ProgramPosCheckBox}, true, true, false},
        // The engine needs no folder of its own; its database files do.
        EnablingCase{"EngineOnly", {SQLEngineCheckBox}, true, false, true},
        EnablingCase{"DatabaseFiles", {SQLDBFileCheckBox}, true, true, false},
        EnablingCase{
            "TickedAndCleared", {ProgramPosCheckBox, ProgramPosCheckBox}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A present box needs no folder and enables nothing, yet its label still takes the ticked colour.
TEST_F(SelectionRules, PresentBoxesNeitherNeedAFolderNorEnableInstalling) {
    app.MakePresent(SQLEngineCheckBox);
    EXPECT_FALSE(app[SQLEngineComboBox].enabled);
    EXPECT_FALSE(app[SetupButton].enabled);
    EXPECT_FALSE(app[SetupFolderEdit].enabled);
    EXPECT_EQ(*app[SQLEngineLabel].textColour, kTicked);
}

// Only the clicked box's label changes colour; the other four stay grey.
TEST_F(SelectionRules, LabelsTakeTheTooltipColourWhileTheirBoxIsTicked) {
    app.window().UserClick(ProgramPosCheckBox);
    EXPECT_EQ(*app[ProgramPosLabel].textColour, kTicked);
    for (auto label : {ProgramBackLabel, VANModuleLabel, SQLEngineLabel, SQLDBFileLabel}) {
        EXPECT_EQ(*app[label].textColour, kGrey) << label;
    }
    app.window().UserClick(ProgramPosCheckBox);
    EXPECT_EQ(*app[ProgramPosLabel].textColour, kGrey);
}

// On Windows 7, picking row 2 is refused with an error and the list moves to row 0, while row 1 is
// accepted as chosen.
TEST_F(SelectionRules, PickingSqlServer2000OnWindows7IsRefusedAndTheListShows2008R2) {
    app.window().UserClick(SQLEngineCheckBox);
    EXPECT_EQ(app[SQLEngineComboBox].itemIndex, 2) << "ticking the box alone keeps the row";
    app.pc.dialogs.ExpectError(kEngineRefused);
    app.window().UserSelect(SQLEngineComboBox, 2);
    EXPECT_EQ(app[SQLEngineComboBox].itemIndex, 0);
    app.window().UserSelect(SQLEngineComboBox, 1);
    EXPECT_EQ(app[SQLEngineComboBox].itemIndex, 1);
}

// On XP the same row 2 is kept, and no dialog is expected.
TEST(SelectionRulesOnXp, SqlServer2000IsAllowed) {
    InstallerOnPc app(sim::WindowsPreset::XpSp2);
    app.window().UserClick(SQLEngineCheckBox);
    app.window().UserSelect(SQLEngineComboBox, 0);
    app.window().UserSelect(SQLEngineComboBox, 2);
    EXPECT_EQ(app[SQLEngineComboBox].itemIndex, 2);
    app.ExpectDialogsDone();
}

struct CompatibilityCase {
    const char* name;
    int van;
    int module;
    bool moduleFirst;      // the module is picked before the network
    const wchar_t* error;  // nullptr: allowed
    // The security row expected once the refusal, if any, has reset it.
    int moduleAfter;
};

class SecurityModuleCompatibility : public ::testing::TestWithParam<CompatibilityCase> {};

// The error is queued before either pick, since the refusal may come from whichever list changes
// second. The VAN row always stays as picked; only the security row is reset.
TEST_P(SecurityModuleCompatibility, ForbiddenModulesAreRefusedWhicheverListChanged) {
    const auto& c = GetParam();
    InstallerOnPc app;
    app.window().UserClick(VANModuleCheckBox);
    if (c.error) app.pc.dialogs.ExpectError(c.error);
    if (c.moduleFirst) {
        app.window().UserSelect(VANSecurityModuleComboBox, c.module);
        app.window().UserSelect(VANModuleComboBox, c.van);
    } else {
        app.window().UserSelect(VANModuleComboBox, c.van);
        app.window().UserSelect(VANSecurityModuleComboBox, c.module);
    }
    EXPECT_EQ(app[VANSecurityModuleComboBox].itemIndex, c.moduleAfter);
    EXPECT_EQ(app[VANModuleComboBox].itemIndex, c.van);
    app.ExpectDialogsDone();
}

// A VAN that supports no module falls back to row 0, while one limited to a single module falls
// back to row 1. Allowed pairs keep the picked row in either order.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityModuleCompatibility,
    ::testing::Values(
        CompatibilityCase{"KcpWithSoftForum", 2, 1, false,
                          L"KCP (한국사이버결제) 밴은 보안모듈을 지원하지 않습니다.", 0},
        CompatibilityCase{"NiceChosenAfterSoftCampPs2", 9, 3, true,
                          L"NICE (나이스정보통신) 밴은 보안모듈을 지원하지 않습니다.", 0},
        CompatibilityCase{"JtnetWithSoftCampPs2", 1, 3, false,
                          L"JTNET (제이티넷) 밴은 소프트포럼 보안모듈만 지원합니다.", 1},
        CompatibilityCase{"KftcThenSoftCamp", 3, 2, false,
                          L"KFTC (금융결제원) 밴은 소프트포럼 보안모듈만 지원합니다.", 1},
        CompatibilityCase{"KocesWithSoftForum", 6, 1, false, nullptr, 1},
        CompatibilityCase{"KiccWithSoftCampPs2", 4, 3, false, nullptr, 3},
        CompatibilityCase{"StarVanWithSoftCamp", 11, 2, true, nullptr, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A label click toggles its box and runs the rules. The label of a present box leaves that box
// ticked and disabled.
TEST_F(SelectionRules, ClickingALabelTogglesItsBoxUnlessTheBoxIsPresent) {
    app.window().UserClick(ProgramBackLabel);
    EXPECT_TRUE(app[ProgramBackCheckBox].checked);
    EXPECT_EQ(*app[ProgramBackLabel].textColour, kTicked) << "the toggle runs the rules";
    app.window().UserClick(ProgramBackLabel);
    EXPECT_FALSE(app[ProgramBackCheckBox].checked);

    app.MakePresent(SQLDBFileCheckBox);
    app.window().UserClick(SQLDBFileLabel);
    EXPECT_TRUE(app[SQLDBFileCheckBox].checked);
    EXPECT_FALSE(app[SQLDBFileCheckBox].enabled);
}

// The folder is taken exactly as the browser returns it, with no trailing backslash added. The
// browser title is the setup caption, and a cancel (nullopt) leaves the edit unchanged.
TEST_F(SelectionRules, TheFolderButtonTakesTheChosenFolderAsTheBrowserReturnsIt) {
    app.window().SetCaption(SetupFolderEdit, L"D:\\DovaniPOS\\DovoRAR\\");
    app.pc.dialogs.ExpectBrowse(L"E:\\Shop");
    app.window().UserClick(SetupFolderButton);
    EXPECT_EQ(app[SetupFolderEdit].caption, L"E:\\Shop");
    ASSERT_EQ(app.pc.dialogs.Browsed().size(), 1u);
    EXPECT_EQ(app.pc.dialogs.Browsed()[0].title, model::SetupCaption());

    app.pc.dialogs.ExpectBrowse(std::nullopt);
    app.window().UserClick(SetupFolderButton);
    EXPECT_EQ(app[SetupFolderEdit].caption, L"E:\\Shop") << "a cancel leaves the folder";
}

}  // namespace
}  // namespace dovani::testing
