// The firewall rules through netsh: the port and the programs in both syntaxes, Windows XP's
// preparation, and the removal the uninstall uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/Firewall.h"
#include "model/Text.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {
namespace {

using database::FirewallRules;
using platform::RootKey;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::wstring kFolder = L"C:\\Shop\\";
const std::wstring kSystem = L"C:\\Windows\\system32\\";
// The machine-wide environment key whose Path value the XP checks read.
const std::wstring kEnvironment =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
// The single error shown when XP's preparation finds a problem; the netsh commands still run
// afterwards.
const std::wstring kFirewallBroken =
    L"Microsoft Windows 방화벽 환경이 잘못되어 방화벽 해제를 할 수 없습니다.\r"
    L"프로그램과 데이터베이스가 한 PC에서 돌아가는 경우가 아니라면 Windows 방화벽을 해제하여 "
    L"주십시오.";
const std::wstring kEngine2008 = L"Microsoft SQL Server 2008 R2 Express Edition";

class FirewallTest : public ::testing::Test {
  protected:
    // Every test starts with the folder edit holding kFolder and engine entry 0, whose rule name
    // is kEngine2008, as the port rule below shows; XpFirewallTest switches to entry 2.
    explicit FirewallTest(sim::WindowsPreset preset = sim::WindowsPreset::Win7x86) : app(preset) {
        app.form.State().SystemFolder = kSystem;
        app.window().SetCaption(model::SetupFolderEdit, kFolder);
        app.window().SetItemIndex(model::SQLEngineComboBox, 0);
    }
    void TearDown() override { app.ExpectDialogsDone(); }

    void Place(std::initializer_list<const wchar_t*> programs,
               const std::wstring& folder = kFolder) {
        for (const auto* name : programs) app.pc.files.AddFile(folder + name);
    }
    // Ticks as the boxes stand after the earlier steps: disabled and ticked.
    void Tick(std::initializer_list<model::ControlId> boxes) {
        for (const auto box : boxes) app.MakePresent(box);
    }
    void Run(FirewallRules rules, const std::wstring& folder = L"") {
        database::ConfigureFirewall(app.ctx(), folder, rules);
    }
    // netsh's parameters in order; every call runs the bare name, hidden, and is waited for.
    std::vector<std::wstring> Netsh() {
        std::vector<std::wstring> commands;
        for (const auto& start : app.pc.processes.Starts()) {
            EXPECT_EQ(start.file, L"netsh");
            EXPECT_FALSE(start.shown);
            EXPECT_TRUE(start.waited);
            // Only the parameters are kept, so the expectations compare just the command text.
            commands.push_back(start.parameters);
        }
        return commands;
    }

    InstallerOnPc app;
};

TEST_F(FirewallTest, Windows7OpensThePortThenEachProgramInBothDirections) {
    Place({L"DovaniShop.exe", L"DovoRAR.exe", L"Demon.exe"});
    Tick({model::SQLEngineCheckBox, model::ProgramBackCheckBox, model::ProgramPosCheckBox});

    Run(FirewallRules::Add);

    // One template with %s for the direction, formatted once for in and once for out.
    const std::wstring port = L"advfirewall firewall add rule name=\"" + kEngine2008 +
                              L"\" dir=%s action=allow protocol=TCP localport=4171";
    auto allow = [](const std::wstring& rule, const std::wstring& dir, const std::wstring& file) {
        return L"advfirewall firewall add rule name=\"" + rule + L"\" dir=" + dir +
               L" action=allow program=\"C:\\Shop\\" + file + L"\" enable=yes";
    };
    // The port comes first, then each program in a fixed order, each with an in rule followed by
    // an out rule.
    EXPECT_THAT(Netsh(), ElementsAre(model::Format(port, {L"in"}), model::Format(port, {L"out"}),
                                     allow(L"도바니 전문점 관리", L"in", L"DovaniShop.exe"),
                                     allow(L"도바니 전문점 관리", L"out", L"DovaniShop.exe"),
                                     allow(L"도바니 전문점 POS", L"in", L"DovoRAR.exe"),
                                     allow(L"도바니 전문점 POS", L"out", L"DovoRAR.exe"),
                                     allow(L"도바니 전문점 POS Demon", L"in", L"Demon.exe"),
                                     allow(L"도바니 전문점 POS Demon", L"out", L"Demon.exe")));
}

TEST_F(FirewallTest, AddModeTakesOnlyTheTickedProgramsThatArePresentAndNoPortWithoutTheEngine) {
    Place({L"DovaniShop.exe", L"DovoRAR.exe"});  // no Demon.exe
    // Only the POS box is ticked, so the other placed program is left out and, with the engine
    // unticked, no port rule is made.
    Tick({model::ProgramPosCheckBox});

    Run(FirewallRules::Add);

    EXPECT_THAT(Netsh(), ElementsAre(L"advfirewall firewall add rule name=\"도바니 전문점 POS\" "
                                     L"dir=in action=allow program=\"C:\\Shop\\DovoRAR.exe\" "
                                     L"enable=yes",
                                     L"advfirewall firewall add rule name=\"도바니 전문점 POS\" "
                                     L"dir=out action=allow program=\"C:\\Shop\\DovoRAR.exe\" "
                                     L"enable=yes"));
}

TEST_F(FirewallTest, DeleteModeRemovesEveryPresentProgramTwiceAndNeverThePort) {
    const std::wstring folder = L"D:\\Old Shop\\";
    // A folder name with a space checks that the program path is quoted.
    Place({L"DovoRAR.exe"}, folder);
    Tick({model::SQLEngineCheckBox});  // nothing ticked for the programs: delete takes them all

    Run(FirewallRules::Delete, folder);

    // The delete command carries two spaces between the rule name and program=, and no direction;
    // the same text is issued twice.
    const std::wstring remove =
        L"advfirewall firewall delete rule name=\"도바니 전문점 POS\"  "
        L"program=\"D:\\Old Shop\\DovoRAR.exe\"";
    EXPECT_THAT(Netsh(), ElementsAre(remove, remove));
}

TEST_F(FirewallTest, NoProgramsInTheFolderMeansNoCommandsAtAll) {
    Tick({model::ProgramBackCheckBox, model::ProgramPosCheckBox});
    Run(FirewallRules::Add);
    // With no program files in kFolder, neither mode issues any command.
    Run(FirewallRules::Delete);
    EXPECT_THAT(Netsh(), IsEmpty());
}

class XpFirewallTest : public FirewallTest {
  protected:
    // On XP, engine entry 2 is chosen and all three programs are placed, so each test varies only
    // the Path value, where the library lies and the ticks.
    XpFirewallTest() : FirewallTest(sim::WindowsPreset::XpSp2) {
        app.window().SetItemIndex(model::SQLEngineComboBox, 2);
        Place({L"DovaniShop.exe", L"DovoRAR.exe", L"Demon.exe"});
    }
    void SetPath(const std::wstring& path) {
        app.pc.registry.WriteString(RootKey::LocalMachine, kEnvironment, L"Path", path);
    }
};

TEST_F(XpFirewallTest, AHealthyXpRunsTheOlderSyntaxWithoutAMessage) {
    // A Path that holds the Wbem folder, with the library present there, is the healthy case.
    SetPath(L"%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\System32\\Wbem");
    app.pc.files.AddFile(kSystem + L"Wbem\\framedyn.dll");
    Tick({model::SQLEngineCheckBox, model::ProgramBackCheckBox, model::ProgramPosCheckBox});

    Run(FirewallRules::Add);

    // The older syntax opens the port once, with no direction, and adds each program once with
    // ENABLE.
    EXPECT_THAT(Netsh(),
                ElementsAre(L"firewall add portopening TCP 4171 \"Microsoft SQL Server 2000 MSDE "
                            L"SP4\"",
                            L"firewall add allowedprogram \"C:\\Shop\\DovaniShop.exe\" \"도바니 "
                            L"전문점 관리\" ENABLE",
                            L"firewall add allowedprogram \"C:\\Shop\\DovoRAR.exe\" \"도바니 "
                            L"전문점 POS\" ENABLE",
                            L"firewall add allowedprogram \"C:\\Shop\\Demon.exe\" \"도바니 전문점 "
                            L"POS Demon\" ENABLE"));
    // Nothing is copied into system32 when no problem is found.
    EXPECT_FALSE(app.pc.files.FileExists(kSystem + L"framedyn.dll"));
}

TEST_F(XpFirewallTest, AMissingWmiPathIsMendedFromTheFileCacheWithoutAMessage) {
    // Path lacks the Wbem entry; the copy in dllcache is placed in system32 instead of a message
    // being shown.
    SetPath(L"%SystemRoot%\\system32;%SystemRoot%");
    app.pc.files.AddFile(kSystem + L"Wbem\\framedyn.dll");
    app.pc.files.AddFile(kSystem + L"dllcache\\framedyn.dll");
    Tick({model::ProgramPosCheckBox});

    Run(FirewallRules::Add);

    EXPECT_TRUE(app.pc.files.FileExists(kSystem + L"framedyn.dll"));
    // Two commands with only the POS box ticked: Demon.exe is added along with the POS program, as
    // in the healthy case.
    EXPECT_EQ(Netsh().size(), 2u);
}

TEST_F(XpFirewallTest, ALibraryMissingEverywhereIsReportedOnceAndTheCommandsStillRun) {
    SetPath(L"C:\\WINDOWS\\System32\\Wbem");
    // Path names only Wbem, but the library exists nowhere, so the error is shown once and the
    // commands still run.
    app.pc.dialogs.ExpectError(kFirewallBroken);
    Tick({model::ProgramPosCheckBox});

    Run(FirewallRules::Add);

    EXPECT_EQ(Netsh().size(), 2u);
}

TEST_F(XpFirewallTest, WithoutTheEnvironmentKeyOnlyTheLibraryIsLookedFor) {
    app.pc.files.AddFile(kSystem + L"Wbem\\framedyn.dll");
    Run(FirewallRules::Delete);  // no message: the missing key finds no problem
    // The XP delete form names only the program path, followed by a space, and covers every placed
    // program although nothing is ticked.
    EXPECT_THAT(Netsh(),
                ElementsAre(L"firewall delete allowedprogram \"C:\\Shop\\DovaniShop.exe\" ",
                            L"firewall delete allowedprogram \"C:\\Shop\\DovoRAR.exe\" ",
                            L"firewall delete allowedprogram \"C:\\Shop\\Demon.exe\" "));
}

TEST_F(XpFirewallTest, AnEmptyPathValueIsAProblemLikeOneWithoutWmi) {
    // An empty Path counts as a problem even though the library is in Wbem, so the error appears,
    // and delete still runs for all three programs.
    SetPath(L"");
    app.pc.files.AddFile(kSystem + L"Wbem\\framedyn.dll");
    app.pc.dialogs.ExpectError(kFirewallBroken);
    Run(FirewallRules::Delete);
    EXPECT_EQ(Netsh().size(), 3u);
}

}  // namespace
}  // namespace dovani::testing
