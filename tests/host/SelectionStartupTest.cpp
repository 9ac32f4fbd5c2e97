#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "core/StartupDetection.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {
namespace {

using namespace core;
using namespace model;
using platform::RootKey;

// ---- the earlier installation folder ----

class FindInstalledFolderTest : public ::testing::Test {
  protected:
    void TearDown() override { app.ExpectDialogsDone(); }
    void SetPath(const std::wstring& path) {
        app.pc.registry.WriteString(RootKey::LocalMachine, ProductRegistryKey, L"path", path);
    }
    InstallerOnPc app;
};

TEST_F(FindInstalledFolderTest, ThePathOfTheProductKeyIsAnEarlierInstallation) {
    app.pc.files.AddDrive(L'E', platform::DriveType::Fixed);
    SetPath(L"E:\\Pos");
    FindInstalledFolder(app.ctx());
    EXPECT_EQ(app[SetupFolderEdit].caption, L"E:\\Pos\\");
    EXPECT_EQ(app.form.State().ProgramInstalledFolder, L"E:\\Pos\\");
}

TEST_F(FindInstalledFolderTest,
       WithoutAnEarlierInstallationTheDefaultOnDIsProposedWithoutAQuestion) {
    app.pc.registry.CreateKey(RootKey::LocalMachine, ProductRegistryKey);  // a key without "path"
    FindInstalledFolder(app.ctx());
    EXPECT_EQ(app[SetupFolderEdit].caption, L"D:\\DovaniPOS\\DovoRAR\\");
    EXPECT_EQ(app.form.State().ProgramInstalledFolder, L"");
}

TEST_F(FindInstalledFolderTest, ProgramFilesInTheDefaultFolderAreAnEarlierInstallation) {
    for (const wchar_t* program : {L"DovaniShop.exe", L"DovoRAR.exe"}) {
        InstallerOnPc app;
        app.pc.files.AddFolder(L"D:\\DovaniPOS\\DovoRAR");
        app.pc.files.AddFile(std::wstring(L"D:\\DovaniPOS\\DovoRAR\\") + program);
        FindInstalledFolder(app.ctx());
        EXPECT_EQ(app.form.State().ProgramInstalledFolder, L"D:\\DovaniPOS\\DovoRAR\\") << program;
        EXPECT_FALSE(app[ProgramBackCheckBox].checked);
        EXPECT_FALSE(app[ProgramPosCheckBox].checked);
    }
}

TEST(FindInstalledFolderWithoutDiskD, TheProgramFilesFolderIsTheBase) {
    InstallerOnPc app(sim::WindowsPreset::Vista);  // D: is a CD-ROM drive
    FindInstalledFolder(app.ctx());
    const auto base = model::IncludeBackslash(app.pc.system.ProgramFilesDirectory());
    EXPECT_EQ(app[SetupFolderEdit].caption, base + L"DovaniPOS\\DovoRAR\\");
    app.ExpectDialogsDone();
}

struct VanListCase {
    const char* name;
    std::string contents;
    int row;
};

class VanListOfAnEarlierInstallation : public ::testing::TestWithParam<VanListCase> {};

TEST_P(VanListOfAnEarlierInstallation, ShowsTheNetworkItNamesWithoutTickingTheBox) {
    InstallerOnPc app;
    app.pc.files.AddDrive(L'E', platform::DriveType::Fixed);
    app.pc.files.AddFolder(L"E:\\Pos");
    app.pc.files.AddFile(L"E:\\Pos\\VANList.ini", {.contents = GetParam().contents});
    app.pc.registry.WriteString(RootKey::LocalMachine, ProductRegistryKey, L"path", L"E:\\Pos\\");
    FindInstalledFolder(app.ctx());
    EXPECT_EQ(app[VANModuleComboBox].itemIndex, GetParam().row);
    EXPECT_FALSE(app[VANModuleCheckBox].checked);
    EXPECT_TRUE(app[SetupButton].enabled) << "the rules wait for the user's next change";
    app.ExpectDialogsDone();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VanListOfAnEarlierInstallation,
    ::testing::Values(VanListCase{"Kicc", "[KICC]\r\nDriver=1\r\n", 4},
                      VanListCase{"FirstOfSeveralRows", "[KO]\r\n", 6},  // KOCES before KOVAN
                      VanListCase{"BracketsRemovedEverywhere", "[Smar]tro]\n", 10},
                      VanListCase{"LetterCaseCounts", "[kicc]\r\n", -1},
                      VanListCase{"EmptyFirstLine", "\r\n[KICC]\r\n", -1},
                      VanListCase{"NoBracket", "KICC\r\n", -1},
                      VanListCase{"EmptyName", "[]\r\n", -1}, VanListCase{"EmptyFile", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the SoftXpand host folder ----

constexpr const wchar_t* kSoftXpand = L"SOFTWARE\\miniframe\\SoftXpand";
constexpr const wchar_t* kHost = L"SOFTWARE\\miniframe\\SoftXpand\\Host";

struct SoftXpandCase {
    const char* name;
    std::optional<std::uint32_t> launch;      // LaunchOnWardenStarted as an integer
    std::optional<std::wstring> launchText;   // ... or as a string
    std::vector<std::wstring> commands;       // OnWardenStarted as REG_MULTI_SZ
    std::optional<std::wstring> commandText;  // ... or as REG_SZ
    std::wstring expected;
};

class SoftXpandFolder : public ::testing::TestWithParam<SoftXpandCase> {};

TEST_P(SoftXpandFolder, IsTheFolderOfTheWardenCommandWhenTheWardenStartsIt) {
    const auto& c = GetParam();
    InstallerOnPc app;
    auto& reg = app.pc.registry;
    app.pc.files.AddFolder(L"C:\\SoftXpand");
    if (c.launch)
        reg.WriteDword(RootKey::LocalMachine, kSoftXpand, L"LaunchOnWardenStarted", *c.launch);
    if (c.launchText)
        reg.WriteString(RootKey::LocalMachine, kSoftXpand, L"LaunchOnWardenStarted", *c.launchText);
    if (!c.commands.empty())
        reg.WriteMultiString(RootKey::LocalMachine, kHost, L"OnWardenStarted", c.commands);
    if (c.commandText)
        reg.WriteString(RootKey::LocalMachine, kHost, L"OnWardenStarted", *c.commandText);
    EXPECT_EQ(GetSoftXpandFolder(app.ctx()), c.expected);
    app.ExpectDialogsDone();
}

const std::vector<std::wstring> kWarden = {L"C:\\Old\\Warden.exe",
                                           L" C:\\SoftXpand\\Warden.exe /start"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftXpandFolder,
    ::testing::Values(
        SoftXpandCase{"NotInstalled", {}, {}, {}, {}, L""},
        SoftXpandCase{"LastCommandWins", {}, {}, kWarden, {}, L"C:\\SoftXpand\\"},
        SoftXpandCase{"LaunchSwitchedOn", 1u, {}, kWarden, {}, L"C:\\SoftXpand\\"},
        SoftXpandCase{"LaunchSwitchedOff", 0u, {}, kWarden, {}, L""},
        // Not readable as an integer: the lookup goes on.
        SoftXpandCase{"LaunchNotAnInteger", {}, L"0", kWarden, {}, L"C:\\SoftXpand\\"},
        SoftXpandCase{"CommandIsAPlainString", {}, {}, {}, L"C:\\SoftXpand\\Warden.exe", L""},
        SoftXpandCase{"FolderMissing", {}, {}, {L"C:\\Gone\\Warden.exe /start"}, {}, L""},
        SoftXpandCase{"CommandWithoutFolder", {}, {}, {L"Warden.exe"}, {}, L""},
        SoftXpandCase{"OnlySwitches", {}, {}, {L" /start"}, {}, L""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dovani::testing
