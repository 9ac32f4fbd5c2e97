// PowerShell 1.0 for SQL Server 2008 R2 Express: the package of each Windows row, and the restart
// that ends the run after an installation, from which the installer continues by itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/InstallDriver.h"
#include "core/RestartResume.h"
#include "model/SetupCommonConst.h"
#include "prerequisites/PowerShell.h"
#include "tests/host/PackageTestSupport.h"

namespace dovani::testing {
namespace {

using platform::RootKey;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::wstring kName = L"Microsoft Windows PowerShell 1.0";
const std::wstring kQuiet = L"/quiet /norestart";
const wchar_t* const kXp64 = L"WindowsServer2003.WindowsXP-KB926139-v2-x64-ENU.exe";

// PowerShell not found and SQL Server 2008 R2 Express chosen; every package of the table on the
// server, each leaving PowerShell behind. The restart is recorded, with whether the window was
// still open at each call.
class PowerShellPc : public PackagePc {
  public:
    // Engine row 0 is ticked. When run, each of the six packages writes Install = 1 under the
    // PowerShell key, unless packagesWork is false, in which case it runs and leaves nothing.
    explicit PowerShellPc(bool packagesWork = true) {
        SelectEngine(0);
        for (const auto* package :
             {L"WindowsXP-KB926139-v2-x86-ENU.exe", L"WindowsXP-KB926140-v5-x86-KOR.exe", kXp64,
              L"WindowsServer2003-KB926140-v5-x86-KOR.exe", L"Windows6.0-KB928439-x86.msu",
              L"Windows6.0-KB928439-x64.msu"}) {
            Package(package, [this, packagesWork] {
                if (packagesWork) LeavePowerShell();
            });
        }
    }
    ~PowerShellPc() { app.ExpectDialogsDone(); }

    // The two restart callbacks only record their call; as the tests expect, InstallPowerShell
    // returns true when there was nothing to do and false after a restart or a failure.
    bool Install() {
        const prerequisites::RestartForResume restart{[this] { Note("save"); },
                                                      [this] { Note("restart"); }};
        return prerequisites::InstallPowerShell(Ctx(), server, restart);
    }
    // Each call is tagged with whether the window was already closed, so tests can check that
    // saving and restarting both happen before the window closes.
    void Note(const char* call) {
        calls.push_back(std::string(call) + (Window().Form().closed ? " closed" : " open"));
    }

    std::vector<std::string> calls;
};

TEST(PowerShell, ThePackageOfEachWindowsRowThenTheRestart) {
    const struct {
        int major, minor;
        bool windows64bit, embedded;
        const wchar_t* package;
    } rows[] = {
        {5, 1, false, true, L"WindowsXP-KB926139-v2-x86-ENU.exe"},
        {5, 1, false, false, L"WindowsXP-KB926140-v5-x86-KOR.exe"},
        {5, 1, true, true, kXp64},
        {5, 1, true, false, kXp64},
        {5, 2, false, true, L"WindowsServer2003-KB926140-v5-x86-KOR.exe"},
        {5, 2, false, false, L"WindowsServer2003-KB926140-v5-x86-KOR.exe"},
        {5, 2, true, false, kXp64},
        {6, 0, false, false, L"Windows6.0-KB928439-x86.msu"},
        {6, 0, true, true, L"Windows6.0-KB928439-x64.msu"},
    };
    // On 32-bit XP the package depends on Embedded; Server 2003 ignores Embedded; the 64-bit 5.x
    // rows share one x64 package; and 6.0 picks by bitness alone. The single run is shown and
    // waited for, PowerShell then reads 1.0, and the window ends closed.
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.major << "." << row.minor << (row.windows64bit ? " 64-bit" : " 32-bit")
                     << (row.embedded ? " Embedded" : ""));
        PowerShellPc pc;
        pc.Windows(row.major, row.minor, row.windows64bit, row.embedded);
        EXPECT_FALSE(pc.Install()) << "the run ends with the restart";
        EXPECT_THAT(pc.Runs(), ElementsAre(Ran{row.package, kQuiet}));
        EXPECT_TRUE(pc.app.pc.processes.Starts()[0].shown);
        EXPECT_TRUE(pc.app.pc.processes.Starts()[0].waited);
        EXPECT_EQ(pc.State().PowerShellVersion, 1.0);
        EXPECT_THAT(pc.calls, ElementsAre("save open", "restart open"));
        EXPECT_TRUE(pc.Window().Form().closed);
    }
}

TEST(PowerShell, NothingToDoPassesWithoutARestart) {
    const struct {
        const char* name;
        int major, minor;
        int row;  // -1: the engine is not ticked
        double found;
    } cases[] = {{"Found", 5, 1, 0, 1.0}, {"Windows7", 6, 1, 0, 0}, {"Windows8", 6, 2, 0, 0},
                 {"Sql2005", 5, 1, 1, 0}, {"Msde2000", 5, 1, 2, 0}, {"NoEngine", 5, 1, -1, 0}};
    // Nothing is fetched or restarted when PowerShell is already found, on Windows 6.1 or 6.2, for
    // the 2005 or MSDE 2000 rows, or with no engine ticked; the found version is left as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PowerShellPc pc;
        pc.Windows(c.major, c.minor);
        pc.Window().SetChecked(model::SQLEngineCheckBox, c.row >= 0);
        if (c.row >= 0) pc.Window().SetItemIndex(model::SQLEngineComboBox, c.row);
        pc.State().PowerShellVersion = c.found;
        EXPECT_TRUE(pc.Install());
        EXPECT_THAT(pc.Fetched(), IsEmpty());
        EXPECT_THAT(pc.calls, IsEmpty());
        EXPECT_FALSE(pc.Window().Form().closed);
        EXPECT_EQ(pc.State().PowerShellVersion, c.found);
    }
}

TEST(PowerShell, APackageThatFailsIsReportedWithoutARestart) {
    {
        PowerShellPc pc;
        pc.Windows(5, 1);
        // Removing the KOR package from the server makes the install fail before any program
        // starts, reported with the system text for code 2.
        pc.app.pc.http.Remove(kCommonFolder + L"WindowsXP-KB926140-v5-x86-KOR.exe");
        pc.app.pc.dialogs.ExpectError(pc.InstallFailed(kName, 2));
        EXPECT_FALSE(pc.Install());
        EXPECT_THAT(pc.Runs(), IsEmpty());
        EXPECT_THAT(pc.calls, IsEmpty());
        EXPECT_FALSE(pc.Window().Form().closed);
    }
    {
        // Here the package runs once but leaves no PowerShell, which gives the same message and
        // still no restart.
        PowerShellPc pc(false);
        pc.Windows(5, 1);
        pc.app.pc.dialogs.ExpectError(pc.InstallFailed(kName, 2));
        EXPECT_FALSE(pc.Install());
        EXPECT_EQ(pc.Runs().size(), 1u);
        EXPECT_THAT(pc.calls, IsEmpty());
        EXPECT_FALSE(pc.Window().Form().closed);
    }
}

// The whole chain on Korean Windows XP with SQL Server 2008 R2 Express and the back-office program
// chosen: .NET and Windows Installer are there, PowerShell is installed, and the run ends with the
// selection saved and the restart requested; no later step starts.
TEST(PowerShell, AnInstallationEndsTheChainWithTheStateSavedAndTheRestartRequested) {
    // Windows XP with .NET 3.5 and Windows Installer 4.5 already present and recorded, so the
    // chain's first real work is PowerShell.
    PowerShellPc pc;
    pc.Windows(5, 1);
    pc.LeaveDotNet35();
    pc.LeaveInstaller({4, 5, 6001, 22159});
    pc.State().DotNetFxVersion = 3.5;
    pc.State().InstallerVersion = 4.5;
    // The RunOnce key exists beforehand; the installer's resume entry is written as a value under
    // it.
    pc.app.pc.registry.CreateKey(RootKey::LocalMachine,
                                 L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
    pc.Window().SetChecked(model::ProgramBackCheckBox, true);
    pc.Window().SetCaption(model::SetupFolderEdit, L"C:\\DovaniPOS\\DovoRAR\\");
    // Two information boxes in order: the notice that PowerShell needs a reboot, then the request
    // to close programs before the restart.
    pc.app.pc.dialogs.ExpectInformation(
        L"'Microsoft SQL Server 2008 R2 Express Edition' 설치에 필요한\r'Microsoft Windows "
        L"PowerShell'을 설치하는 도중 시스템이 재부팅됩니다.\r재부팅 후 설치 프로그램이 자동으로 "
        L"실행되지 않으면 다시 실행하십시오.");
    pc.app.pc.dialogs.ExpectInformation(
        L"지금 'Microsoft Windows'를 재시작 해야합니다.\r열려있는 모든 프로그램을 닫고 '확인'을 "
        L"눌러 주십시오.");
    auto& ctx = pc.Ctx();
    core::SetupButtonClick(ctx, core::StandardInstallChain(ctx, pc.app.form.Database(), pc.server,
                                                           pc.app.form.EnvironmentServices()));

    EXPECT_THAT(pc.Runs(), ElementsAre(Ran{L"WindowsXP-KB926140-v5-x86-KOR.exe", kQuiet}));
    // Power requests come as privilege, then reboot.
    EXPECT_THAT(pc.app.pc.power.requests, ElementsAre("privilege", "reboot"));
    EXPECT_TRUE(pc.Window().Form().closed);
    EXPECT_TRUE(pc.Window()[model::ProgramBackCheckBox].enabled) << "the programs were not placed";
    const auto saved = [&](const wchar_t* name) {
        return pc.app.pc.registry.ReadString(RootKey::LocalMachine, model::ProductRegistryKey,
                                             name);
    };
    // The selection and the setup folder are saved under the product key, and RunOnce holds the
    // quoted module path so Windows starts the installer again after the reboot.
    EXPECT_EQ(saved(L"SetupOption"), L"100   101");
    EXPECT_EQ(saved(L"SetupFolder"), L"C:\\DovaniPOS\\DovoRAR\\");
    EXPECT_EQ(pc.app.pc.registry.ReadString(
                  RootKey::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                  model::ApplicationTitle),
              L"\"" + pc.app.pc.system.ModulePath() + L"\"");
}

}  // namespace
}  // namespace dovani::testing
