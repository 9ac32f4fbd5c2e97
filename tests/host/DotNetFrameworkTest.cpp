// The .NET Framework for the chosen SQL Server engine: its packages by platform, the imaging
// component on Windows Embedded, the check afterwards and the hotfixes whose failure is ignored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "prerequisites/DotNetFramework.h"
#include "tests/host/PackageTestSupport.h"

namespace dovani::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The three names are the product names the failure dialogs are expected to carry. kFramework is
// the argument line expected for the framework packages, and kPassive is the one for the imaging
// component and every hotfix.
const std::wstring kDotNet35 = L"Microsoft .NET Framework 3.5 SP1";
const std::wstring kDotNet20 = L"Microsoft .NET Framework 2.0 SP2";
const std::wstring kImaging = L"Microsoft Windows Imaging Component";
const std::wstring kFramework = L"/passive /norestart /lang:KOR";
const std::wstring kPassive = L"/passive /norestart";

// Every package of the step on the server; the framework packages leave their framework.
class DotNetPc : public PackagePc {
  public:
    // Registering every package up front lets each platform case fetch its own set. Only the three
    // framework packages get a callback: LeaveDotNet35 or LeaveDotNet20, which the check after the
    // run looks for. The imaging component and the hotfixes leave nothing behind.
    DotNetPc() {
        Package(L"dotnetfx35.exe", [this] { LeaveDotNet35(); });
        Package(L"NetFx20SP2_x86.exe", [this] { LeaveDotNet20(); });
        Package(L"NetFx20SP2_x64.exe", [this] { LeaveDotNet20(); });
        Package(L"wic_x86_enu.exe");
        // The hotfixes come in three groups: .NET 3.5 SP1 in both bitnesses, one Vista x64 msu,
        // and .NET 2.0 SP2 as XP executables and as Vista msus in both bitnesses.
        for (const auto* hotfix : {L"NDP35SP1-KB958484-x86.exe", L"NDP35SP1-KB958484-x64.exe",
                                   L"Windows6.0-KB967190-x64.msu", L"NDP20SP2-KB958481-x86.exe",
                                   L"NDP20SP2-KB958481-x64.exe", L"Windows6.0-KB958481-x86.msu",
                                   L"Windows6.0-KB958481-x64.msu"}) {
            Package(hotfix);
        }
    }
    // Runs when the object leaves scope, so a test that expects an error dialog fails if the
    // dialog never came. In the loop tests a fresh pc is checked on each iteration.
    ~DotNetPc() { app.ExpectDialogsDone(); }

    // Runs the step under test with the simulated context and update server; its result is what
    // every test checks first.
    bool Install() { return prerequisites::InstallDotNetFramework(Ctx(), server); }
};

// The fixture inherits DotNetPc so single-scenario tests can call Windows, SelectEngine, Install
// and the rest directly.
class DotNetFrameworkTest : public ::testing::Test, protected DotNetPc {};

// One platform: the Windows major and minor version, the bitness, and the packages expected to run
// in order with their arguments.
struct PlatformCase {
    const char* name;
    int major, minor;
    bool windows64bit;
    std::vector<Ran> runs;
};

// Lets gtest print a failing parameter by its name instead of dumping its bytes.
void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.name;
}

class DotNet35Packages : public ::testing::TestWithParam<PlatformCase> {};

// .NET 2.0 found, SQL Server 2008 R2 Express chosen, not Embedded.
TEST_P(DotNet35Packages, TheFrameworkThenItsHotfixesForThePlatform) {
    // The found .NET 2.0 is seeded two ways, by leaving the framework and by setting
    // DotNetFxVersion to 2.0. Row 0 then needs 3.5, so the version is expected to read 3.5
    // afterwards.
    const auto& c = GetParam();
    DotNetPc pc;
    pc.Windows(c.major, c.minor, c.windows64bit);
    pc.LeaveDotNet20();
    pc.State().DotNetFxVersion = 2.0;
    pc.SelectEngine(0);
    EXPECT_TRUE(pc.Install());
    EXPECT_THAT(pc.Runs(), ElementsAreArray(c.runs));
    EXPECT_EQ(pc.State().DotNetFxVersion, 3.5);
    // Each process the step starts is expected to be shown and waited for, never left running in
    // the background.
    for (const auto& start : pc.app.pc.processes.Starts()) {
        EXPECT_TRUE(start.shown);
        EXPECT_TRUE(start.waited);
    }
}

// The hotfix bitness follows windows64bit. Only Vista x64 (6.0, 64-bit) also gets the KB967190
// msu; Windows 7 x64 (6.1) gets just the framework hotfix.
INSTANTIATE_TEST_SUITE_P(
    Platforms, DotNet35Packages,
    ::testing::Values(
        PlatformCase{"Xp32",
                     5,
                     1,
                     false,
                     {{L"dotnetfx35.exe", kFramework}, {L"NDP35SP1-KB958484-x86.exe", kPassive}}},
        PlatformCase{"Server2003x64",
                     5,
                     2,
                     true,
                     {{L"dotnetfx35.exe", kFramework}, {L"NDP35SP1-KB958484-x64.exe", kPassive}}},
        PlatformCase{"Vista32",
                     6,
                     0,
                     false,
                     {{L"dotnetfx35.exe", kFramework}, {L"NDP35SP1-KB958484-x86.exe", kPassive}}},
        PlatformCase{"Vista64",
                     6,
                     0,
                     true,
                     {{L"dotnetfx35.exe", kFramework},
                      {L"NDP35SP1-KB958484-x64.exe", kPassive},
                      {L"Windows6.0-KB967190-x64.msu", kPassive}}},
        PlatformCase{"Win7x64",
                     6,
                     1,
                     true,
                     {{L"dotnetfx35.exe", kFramework}, {L"NDP35SP1-KB958484-x64.exe", kPassive}}}),
    [](const auto& info) { return std::string(info.param.name); });

class DotNet20Packages : public ::testing::TestWithParam<PlatformCase> {};

// No framework found, SQL Server 2005 Express chosen.
TEST_P(DotNet20Packages, TheFrameworkThenTheHotfixOfItsWindowsVersion) {
    // Row 1 with no framework found needs .NET 2.0, and the version is expected to read 2.0
    // afterwards.
    const auto& c = GetParam();
    DotNetPc pc;
    pc.Windows(c.major, c.minor, c.windows64bit);
    pc.SelectEngine(1);
    EXPECT_TRUE(pc.Install());
    EXPECT_THAT(pc.Runs(), ElementsAreArray(c.runs));
    EXPECT_EQ(pc.State().DotNetFxVersion, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, DotNet20Packages,
    ::testing::Values(PlatformCase{"Xp32",
                                   5,
                                   1,
                                   false,
                                   {{L"NetFx20SP2_x86.exe", kFramework},
                                    {L"NDP20SP2-KB958481-x86.exe", kPassive}}},
                      PlatformCase{"Xp64",
                                   5,
                                   2,
                                   true,
                                   {{L"NetFx20SP2_x64.exe", kFramework},
                                    {L"NDP20SP2-KB958481-x64.exe", kPassive}}},
                      PlatformCase{"Vista32",
                                   6,
                                   0,
                                   false,
                                   {{L"NetFx20SP2_x86.exe", kFramework},
                                    {L"Windows6.0-KB958481-x86.msu", kPassive}}},
                      PlatformCase{"Vista64",
                                   6,
                                   0,
                                   true,
                                   {{L"NetFx20SP2_x64.exe", kFramework},
                                    {L"Windows6.0-KB958481-x64.msu", kPassive}}},
                      PlatformCase{"Win7x86", 6, 1, false, {{L"NetFx20SP2_x86.exe", kFramework}}},
                      PlatformCase{"Win7x64", 6, 1, true, {{L"NetFx20SP2_x64.exe", kFramework}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DotNetFramework, NothingToDoFetchesAndRunsNothing) {
    const struct {
        const char* name;
        int row;  // -1: the engine is not ticked
        bool present;
        double found;
    } cases[] = {
        {"Msde2000", 2, false, 0},
        {"NoEngine", -1, false, 0},
        {"EngineFound", 0, true, 0},
        {"DotNet35Found", 0, false, 3.5},
        {"DotNet20ForSql2005", 1, false, 2.0},
        {"DotNet35ForSql2005", 1, false, 3.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DotNetPc pc;
        pc.Windows(5, 1);
        pc.State().WindowsEmbedded = true;
        pc.app.pc.files.AddFile(pc.State().SystemFolder + L"wmphoto.dll", {.contents = "MZ"});
        if (c.row >= 0) pc.SelectEngine(c.row);
        if (c.present) pc.Window().SetEnabled(model::SQLEngineCheckBox, false);
        pc.State().DotNetFxVersion = c.found;
        EXPECT_TRUE(pc.Install());
        EXPECT_THAT(pc.Runs(), IsEmpty());
        EXPECT_THAT(pc.Fetched(), IsEmpty());
        EXPECT_TRUE(pc.app.pc.files.FileExists(pc.State().SystemFolder + L"wmphoto.dll"));
    }
}

// The fourth argument of Windows makes this embedded XP. The library whose contents start with MZ
// is expected to be called once for unregistration, not kept loaded, then deleted. After that the
// imaging component runs before the framework and its x86 hotfix.
TEST_F(DotNetFrameworkTest, OnEmbeddedTheImagingLibraryGoesAndTheImagingComponentComesFirst) {
    Windows(5, 1, false, true);
    const std::wstring wmphoto = State().SystemFolder + L"wmphoto.dll";
    app.pc.files.AddFile(wmphoto, {.contents = "MZ codec"});
    SelectEngine(0);
    EXPECT_TRUE(Install());
    ASSERT_EQ(app.pc.comLibraries.Calls().size(), 1u);
    EXPECT_EQ(app.pc.comLibraries.Calls()[0].path, wmphoto);
    EXPECT_EQ(app.pc.comLibraries.Calls()[0].entry, platform::ComServerEntry::Unregister);
    EXPECT_EQ(app.pc.comLibraries.LoadedCount(), 0);
    EXPECT_FALSE(app.pc.files.FileExists(wmphoto));
    EXPECT_THAT(Runs(),
                ElementsAre(Ran{L"wic_x86_enu.exe", kPassive}, Ran{L"dotnetfx35.exe", kFramework},
                            Ran{L"NDP35SP1-KB958484-x86.exe", kPassive}));
}

// Contents that cannot be loaded produce no COM call at all, yet the file is still deleted and the
// imaging component still runs first.
TEST_F(DotNetFrameworkTest, AnImagingLibraryThatDoesNotLoadIsDeletedAllTheSame) {
    Windows(5, 1, false, true);
    const std::wstring wmphoto = State().SystemFolder + L"wmphoto.dll";
    app.pc.files.AddFile(wmphoto, {.contents = "not a library"});
    SelectEngine(0);
    EXPECT_TRUE(Install());
    EXPECT_THAT(app.pc.comLibraries.Calls(), IsEmpty());
    EXPECT_FALSE(app.pc.files.FileExists(wmphoto));
    EXPECT_EQ(Runs().front().file, L"wic_x86_enu.exe");
}

// With the imaging package gone from the server, the failure dialog carries code 2. Nothing runs:
// the framework waits for the imaging component.
TEST_F(DotNetFrameworkTest, AnImagingComponentNotFetchedStopsBeforeTheFramework) {
    Windows(5, 1, false, true);
    SelectEngine(0);
    app.pc.http.Remove(kCommonFolder + L"wic_x86_enu.exe");
    app.pc.dialogs.ExpectError(InstallFailed(kImaging, 2));
    EXPECT_FALSE(Install());
    EXPECT_THAT(Runs(), IsEmpty());
}

// The start failure's own code, 1223, reaches the dialog, and DotNetFxVersion stays 0 because no
// framework is recorded.
TEST_F(DotNetFrameworkTest, AFrameworkPackageThatCannotStartIsReported) {
    Windows(6, 1);
    SelectEngine(0);
    FailsToStart(State().SourceFolder + L"dotnetfx35.exe", 1223);
    app.pc.dialogs.ExpectError(InstallFailed(kDotNet35, 1223));
    EXPECT_FALSE(Install());
    EXPECT_EQ(State().DotNetFxVersion, 0);
}

// Each package ends with exit code 0, but its framework is not found afterwards. With the last
// error cleared to 0, the dialog is expected to carry code 2, and exactly one package must have
// run.
TEST(DotNetFramework, AFrameworkThatIsNotFoundAfterItsPackageRanIsReported) {
    const struct {
        int row;
        const wchar_t* package;
        const std::wstring& name;
    } cases[] = {{0, L"dotnetfx35.exe", kDotNet35}, {1, L"NetFx20SP2_x86.exe", kDotNet20}};
    for (const auto& c : cases) {
        DotNetPc pc;
        pc.Windows(5, 1);
        pc.SelectEngine(c.row);
        pc.EndsWith(c.package, 0);
        pc.app.pc.system.SetLastError(0);
        pc.app.pc.dialogs.ExpectError(pc.InstallFailed(c.name, 2));
        EXPECT_FALSE(pc.Install());
        EXPECT_EQ(pc.Runs().size(), 1u) << "no hotfix after a framework that did not take";
    }
}

// On Vista x64 the unfetchable 3.5 hotfix is skipped and the msu ending with 1603 is ignored.
// Install still returns true, and the run list holds only the packages that ran.
TEST_F(DotNetFrameworkTest, HotfixesThatFailAreIgnored) {
    Windows(6, 0, true);
    SelectEngine(0);
    app.pc.http.Remove(kCommonFolder + L"NDP35SP1-KB958484-x64.exe");
    EndsWith(L"Windows6.0-KB967190-x64.msu", 1603);
    EXPECT_TRUE(Install());
    EXPECT_THAT(Runs(), ElementsAre(Ran{L"dotnetfx35.exe", kFramework},
                                    Ran{L"Windows6.0-KB967190-x64.msu", kPassive}));
}

// The same holds for the 2.0 path on XP: a missing hotfix is skipped and only the framework runs.
TEST_F(DotNetFrameworkTest, AHotfixThatCannotBeFetchedForSql2005IsIgnored) {
    Windows(5, 1);
    SelectEngine(1);
    app.pc.http.Remove(kCommonFolder + L"NDP20SP2-KB958481-x86.exe");
    EXPECT_TRUE(Install());
    EXPECT_THAT(Runs(), ElementsAre(Ran{L"NetFx20SP2_x86.exe", kFramework}));
}

}  // namespace
}  // namespace dovani::testing
