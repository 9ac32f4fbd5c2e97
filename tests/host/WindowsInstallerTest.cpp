// Windows Installer 4.5 for SQL Server 2008 R2 Express: the package of each Windows row, the
// versions that need none, and the exact version the package must leave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "prerequisites/WindowsInstaller.h"
#include "tests/host/PackageTestSupport.h"

namespace dovani::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::wstring kName = L"Microsoft Windows Installer 4.5";
const std::wstring kQuiet = L"/quiet /norestart";
// Four-part file versions that LeaveInstaller puts on the simulated PC; State().InstallerVersion
// holds the matching short value as a double, such as 3.1 or 4.5.
const platform::FileVersion kInstaller31{3, 1, 4001, 5512};
const platform::FileVersion kInstaller45{4, 5, 6001, 22159};
const platform::FileVersion kInstaller50{5, 0, 7600, 16385};

// Windows Installer 3.1 found and SQL Server 2008 R2 Express chosen; every package of the table
// on the server, leaving `leaves` behind.
class InstallerPc : public PackagePc {
  public:
    // By default each package leaves 4.5 and so succeeds. The PC starts at 3.1, both as a file and
    // as InstallerVersion, and SelectEngine(0) picks the first engine row.
    explicit InstallerPc(platform::FileVersion leaves = kInstaller45) {
        LeaveInstaller(kInstaller31);
        State().InstallerVersion = 3.1;
        SelectEngine(0);
        for (const auto* package :
             {L"WindowsXP-KB942288-v3-x86.exe", L"WindowsServer2003-KB942288-v4-x86.exe",
              L"WindowsServer2003-KB942288-v4-x64.exe", L"Windows6.0-KB942288-v2-x86.msu",
              L"Windows6.0-KB942288-v2-x64.msu"}) {
            // Running any package replaces the installer file with `leaves`. It is captured by
            // value because the lambda runs after the constructor has returned.
            Package(package, [this, leaves] { LeaveInstaller(leaves); });
        }
    }
    // Each scoped InstallerPc checks on destruction that its expected error boxes were shown, so
    // every loop iteration verifies its own.
    ~InstallerPc() { app.ExpectDialogsDone(); }

    bool Install() { return prerequisites::InstallWindowsInstaller(Ctx(), server); }
};

// 64-bit Windows XP (5.1) still takes the x86 package, while 5.2 and 6.0 have one package per
// bitness.
TEST(WindowsInstaller, ThePackageOfEachWindowsRow) {
    const struct {
        int major, minor;
        bool windows64bit;
        const wchar_t* package;
    } rows[] = {
        {5, 1, false, L"WindowsXP-KB942288-v3-x86.exe"},
        {5, 1, true, L"WindowsXP-KB942288-v3-x86.exe"},
        {5, 2, false, L"WindowsServer2003-KB942288-v4-x86.exe"},
        {5, 2, true, L"WindowsServer2003-KB942288-v4-x64.exe"},
        {6, 0, false, L"Windows6.0-KB942288-v2-x86.msu"},
        {6, 0, true, L"Windows6.0-KB942288-v2-x64.msu"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.major << "." << row.minor
                                          << (row.windows64bit ? " 64-bit" : " 32-bit"));
        InstallerPc pc;
        pc.Windows(row.major, row.minor, row.windows64bit);
        EXPECT_TRUE(pc.Install());
        EXPECT_THAT(pc.Runs(), ElementsAre(Ran{row.package, kQuiet}));
        EXPECT_THAT(pc.Fetched(), ElementsAre(row.package));
        // The single start is both shown and waited on, and afterwards InstallerVersion follows
        // the 4.5 file the package left.
        EXPECT_TRUE(pc.app.pc.processes.Starts()[0].shown);
        EXPECT_TRUE(pc.app.pc.processes.Starts()[0].waited);
        EXPECT_EQ(pc.State().InstallerVersion, 4.5);
    }
}

// Windows 6.1 and later have no package, so Install succeeds without a fetch or a run. A found
// version below 4.5 is raised to it: 3.1 or 0 becomes 4.5, while 5.0 stays 5.0.
TEST(WindowsInstaller, VersionsWithoutAPackageCountAsHavingIt) {
    const struct {
        int major, minor;
        double found;
    } rows[] = {{6, 1, 5.0}, {6, 1, 3.1}, {6, 1, 0}, {6, 2, 3.1}, {10, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.major << "." << row.minor << " with " << row.found);
        InstallerPc pc;
        pc.Windows(row.major, row.minor);
        pc.State().InstallerVersion = row.found;
        EXPECT_TRUE(pc.Install());
        EXPECT_THAT(pc.Fetched(), IsEmpty());
        EXPECT_THAT(pc.Runs(), IsEmpty());
        EXPECT_EQ(pc.State().InstallerVersion, row.found < 4.5 ? 4.5 : row.found);
    }
}

// Engine rows 1 and 2, an unticked engine, a disabled engine box and a found 4.5 or 5.0 all
// succeed on XP with no fetch. InstallerVersion is left as it was, so 3.1 stays 3.1.
TEST(WindowsInstaller, OtherEnginesAndAFoundVersionNeedNothing) {
    const struct {
        const char* name;
        int row;  // -1: the engine is not ticked
        bool present;
        double found;
    } cases[] = {{"Sql2005", 1, false, 3.1},   {"Msde2000", 2, false, 3.1},
                 {"NoEngine", -1, false, 3.1}, {"EngineFound", 0, true, 3.1},
                 {"Found45", 0, false, 4.5},   {"Found50", 0, false, 5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerPc pc;
        pc.Windows(5, 1);
        pc.Window().SetChecked(model::SQLEngineCheckBox, c.row >= 0);
        if (c.row >= 0) pc.Window().SetItemIndex(model::SQLEngineComboBox, c.row);
        if (c.present) pc.Window().SetEnabled(model::SQLEngineCheckBox, false);
        pc.State().InstallerVersion = c.found;
        EXPECT_TRUE(pc.Install());
        EXPECT_THAT(pc.Fetched(), IsEmpty());
        EXPECT_EQ(pc.State().InstallerVersion, c.found);
    }
}

// A package that leaves 3.1 (unchanged) or 5.0 fails the exact-4.5 check. The error box carries
// code 2, and the package runs once with no retry.
TEST(WindowsInstaller, AnythingButExactly45AfterThePackageIsAFailure) {
    for (const auto leaves : {kInstaller31, kInstaller50}) {
        SCOPED_TRACE(leaves.major);
        InstallerPc pc(leaves);
        pc.Windows(5, 1);
        pc.app.pc.dialogs.ExpectError(pc.InstallFailed(kName, 2));
        EXPECT_FALSE(pc.Install());
        EXPECT_EQ(pc.Runs().size(), 1u);
    }
}

// Each block has its own PC, so its destructor checks the expected box before the next block
// starts.
TEST(WindowsInstaller, APackageNotFetchedOrNotStartedIsReported) {
    {
        InstallerPc pc;
        pc.Windows(5, 2);
        pc.app.pc.http.SetOffline(true);
        // Offline, the fetch fails before anything runs, and the expected box carries 59.
        pc.app.pc.dialogs.ExpectError(pc.InstallFailed(kName, 59));
        EXPECT_FALSE(pc.Install());
        EXPECT_THAT(pc.Runs(), IsEmpty());
    }
    {
        InstallerPc pc;
        pc.Windows(6, 0);
        // The package is started from SourceFolder, and the box shows the start's own error code
        // 1155; the version stays 3.1.
        pc.FailsToStart(pc.State().SourceFolder + L"Windows6.0-KB942288-v2-x86.msu", 1155);
        pc.app.pc.dialogs.ExpectError(pc.InstallFailed(kName, 1155));
        EXPECT_FALSE(pc.Install());
        EXPECT_EQ(pc.State().InstallerVersion, 3.1);
    }
}

}  // namespace
}  // namespace dovani::testing
