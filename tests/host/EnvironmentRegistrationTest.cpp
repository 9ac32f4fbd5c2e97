// The environment step: the firewall first, the uninstall entry, the product key, Config.ini with
// or without the database settings dialog, the updater and the shortcuts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/SetupConst.h"
#include "core/SetupMain.h"
#include "deployment/EnvironmentRegistration.h"
#include "model/Text.h"
#include "platform/sim/SimPc.h"
#include "tests/host/support/ScriptedDialogHost.h"

namespace dovani::testing {
namespace {

using enum model::ControlId;
using platform::RootKey;
using ::testing::ElementsAre;
namespace mb = platform::mb;

// The folder typed into SetupFolderEdit. Config.ini, the program executables and the updater all
// live under it, and the uninstall string and the product key's path are checked against it,
// trailing backslash included.
const std::wstring kFolder = L"D:\\DovaniPOS\\DovoRAR\\";
const std::wstring kConfig = kFolder + L"Config.ini";
// The copy of the setup program the step leaves in WindowsFolder; both the uninstall entry and the
// removal shortcut point at it.
const std::wstring kSetupCopy = L"C:\\Windows\\DovaniShopSetup.exe";
const std::wstring kUninstallKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DovaniShop";
const std::wstring kProductKey = L"SOFTWARE\\DovaniPOS\\DovaniShop";
const std::wstring kDesktop = L"C:\\Users\\Public\\Desktop\\";
// The fixture creates only the parent Programs folder, so the step has to make both nested group
// folders itself.
const std::wstring kGroup =
    L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\도바니포스\\도바니 전문점\\";
const std::wstring kDialogCaption = L"도바니포스 데이터베이스 설정";
// Asked when the dialog's Cancel is clicked; answering yes, as CancelTheDialog does, closes the
// dialog and leaves the defaults named in the text.
const std::wstring kCloseQuestion =
    L"데이터베이스 설정을 하지 않고 종료하시겠습니까?\r\r그냥 종료할 경우 기본값(127.0.0.1 - "
    L"DovaniShop)으로 설정됩니다.";
// Asked after OK when the typed server refuses the connection; answering yes writes the typed
// values anyway.
const std::wstring kUnreachable =
    L"입력한 데이터베이스 서버로 접속할 수 없습니다.\r입력한 값을 그냥 적용하시겠습니까?";

// The file a first installation leaves when the dialog is cancelled, in code page 949.
const std::string kFreshConfig =
    "[\xb0\xf8\xc5\xeb]\r\nDB_IP=127.0.0.1\r\nDB_PORT=4171\r\nDB_NAME=DovaniShop\r\n"
    "DB_USER=suite-login\r\n\xb8\xc5\xc0\xe5\xc4\xda\xb5\xe5=0001\r\n"
    "\r\n[POS]\r\nPOS_IP=127.0.0.1\r\n\r\n[MAIN]\r\nOKCASHBAG=0\r\n\r\n[FTP]\r\nUPDATE=1\r\n";

// Each test gets a fresh simulated Windows 7 PC and a form wired to it. A test arranges files,
// registry and dialog scripts before calling Run, and TearDown then checks the message boxes and
// that no password leaked.
class EnvironmentTest : public ::testing::Test {
  protected:
    EnvironmentTest() {
        // The state stands in for what earlier setup steps found on the PC; kSetupCopy is built on
        // WindowsFolder.
        auto& state = form.State();
        state.WindowsFolder = L"C:\\Windows\\";
        state.SystemFolder = L"C:\\Windows\\system32\\";
        state.WindowsMajorVersion = 6;
        // The engine combo gets its item list and a selection before any test runs, so every test
        // starts from the same engine choice.
        window().SetItems(SQLEngineComboBox,
                          {core::SQLEngineNames.begin(), core::SQLEngineNames.end()});
        window().SetItemIndex(SQLEngineComboBox, 0);
        window().SetCaption(SetupFolderEdit, kFolder);
        // Only the public desktop and the start-menu Programs folder exist. Shortcuts go into
        // them, and a test can block the program group by putting a file where its folder would
        // go.
        pc.files.AddFolder(kDesktop);
        pc.files.AddFolder(L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
        // The scripted host plays the database settings dialog; host.shown counts how often it was
        // opened.
        form.SetDialogHost(&host);
        // Sets the caption the simulated message boxes are held to; the dialog's own questions
        // carry kDialogCaption in their expectations.
        pc.dialogs.RequireCaption(L"DovaniPOS Shop Setup");
    }
    void TearDown() override {
        // A non-empty Problems list or a nonzero Pending count fails the test. So each expected
        // box must actually be shown, and none that was not scripted may appear.
        EXPECT_THAT(pc.dialogs.Problems(), ::testing::IsEmpty());
        EXPECT_EQ(pc.dialogs.Pending(), 0u);
        // The passwords go nowhere but to the connections.
        for (const auto& box : pc.dialogs.Shown()) {
            EXPECT_FALSE(model::Contains(box.text, L"secret"));
        }
        const auto config = pc.files.ReadBytes(kConfig);
        // Tests that end without a Config.ini, such as the no-program run or the refused registry
        // write, skip the file check.
        if (config) {
            EXPECT_EQ(config->find("secret"), std::string::npos);
        }
    }

    model::WindowModel& window() { return form.Window(); }
    // A box as the earlier steps leave it: disabled and ticked.
    void MakePresent(model::ControlId box) {
        window().SetEnabled(box, false);
        window().SetChecked(box, true);
    }
    // The programs as the program-files step leaves them: in the folder, boxes present.
    void InstallPrograms(std::initializer_list<model::ControlId> boxes) {
        for (const auto box : boxes) {
            MakePresent(box);
            if (box == ProgramBackCheckBox) pc.files.AddFile(kFolder + L"DovaniShop.exe");
            if (box == ProgramPosCheckBox) {
                pc.files.AddFile(kFolder + L"DovoRAR.exe");
                pc.files.AddFile(kFolder + L"Demon.exe");
            }
        }
        pc.files.AddFile(kFolder + L"Updater.exe");
    }
    // Scripts both halves of a cancel: the host clicks Cancel, and the close question that follows
    // is answered yes.
    void CancelTheDialog() {
        host.user = [](model::DBConfigWindow& d) { d.UserClick(CancelButton); };
        ExpectQuestion(kCloseQuestion, true);
    }
    // Queues one expected yes/no question under the dialog's caption, answered with IdYes or IdNo.
    void ExpectQuestion(const std::wstring& text, bool yes) {
        pc.dialogs.Expect(
            {text, mb::YesNo | mb::IconQuestion, yes ? mb::IdYes : mb::IdNo, {}, kDialogCaption});
    }
    bool Run() { return deployment::SetupEnvironment(form.Context(), form.EnvironmentServices()); }
    std::wstring Config(const wchar_t* section, const wchar_t* key) {
        // The "<missing>" default tells an absent key apart from an empty value, which the empty
        // store-code check relies on.
        return pc.profiles.ReadString(kConfig, section, key, L"<missing>");
    }
    void WriteConfig(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
        pc.profiles.WriteString(kConfig, section, key, value);
    }
    std::optional<std::wstring> Registry(const std::wstring& key, const wchar_t* name) {
        return pc.registry.ReadString(RootKey::LocalMachine, key, name);
    }
    // Collects the parameters of every start of one file, in start order, so the netsh rules can
    // be checked apart from the other processes.
    std::vector<std::wstring> Commands(const std::wstring& file) {
        std::vector<std::wstring> found;
        for (const auto& start : pc.processes.Starts()) {
            if (start.file == file) found.push_back(start.parameters);
        }
        return found;
    }

    // The suite's login name and password, then the administrator password. The engine check logs
    // in as sa with the last one, and the dialog uses the first two.
    database::DatabaseCredentials credentials{L"suite-login", L"suite-secret", L"sa-secret"};
    // Members are built in declaration order: ports comes from pc, and form from ports and
    // credentials, so these must stay declared after pc and credentials.
    sim::SimPc pc{sim::WindowsPreset::Win7x86};
    platform::Platform ports = pc.Ports();
    core::TSetupMainForm form{ports, {}, credentials};
    test::ScriptedDialogHost host;
};

TEST_F(EnvironmentTest, AFirstProgramsOnlyInstallationWithTheDialogCancelled) {
    InstallPrograms({ProgramBackCheckBox, ProgramPosCheckBox});
    CancelTheDialog();

    EXPECT_TRUE(Run());

    EXPECT_EQ(host.shown, 1);
    // This compares raw bytes, so section order, CRLF line ends and the code-page encoding of the
    // two non-ASCII keys must all match kFreshConfig exactly.
    EXPECT_EQ(pc.files.ReadBytes(kConfig), kFreshConfig);
    EXPECT_TRUE(pc.files.FileExists(kSetupCopy));
    EXPECT_EQ(Registry(kUninstallKey, L"DisplayName"), L"도바니 전문점");
    EXPECT_EQ(Registry(kUninstallKey, L"UninstallString"),
              kSetupCopy + L" /uninstall \"" + kFolder + L"\" Shop");
    EXPECT_EQ(Registry(kUninstallKey, L"DisplayIcon"), kSetupCopy);
    EXPECT_EQ(Registry(kUninstallKey, L"DisplayVersion"), L"2026.12");
    EXPECT_EQ(Registry(kUninstallKey, L"Publisher"), L"도바니포스");
    EXPECT_EQ(pc.registry.ReadDword(RootKey::LocalMachine, kUninstallKey, L"NoModify"), 1u);
    EXPECT_EQ(pc.registry.ReadDword(RootKey::LocalMachine, kUninstallKey, L"NoRepair"), 1u);
    EXPECT_EQ(Registry(kProductKey, L"path"), kFolder);
    // A first installation gets "Demo"; the reinstallation test shows an existing guest value is
    // kept.
    EXPECT_EQ(Registry(kProductKey, L"guest"), L"Demo");
    EXPECT_EQ(window()[ProgressLabel].caption, L"환경 설정 중...");

    // The firewall first (two rules per program, no port without the engine), then the updater,
    // hidden and not waited for.
    const auto starts = pc.processes.Starts();
    // Seven starts: two netsh rules for each of DovaniShop.exe, DovoRAR.exe and Demon.exe, which
    // makes six, plus the updater last.
    ASSERT_EQ(starts.size(), 7u);
    EXPECT_EQ(starts[0].file, L"netsh");
    EXPECT_EQ(starts[6].file, kFolder + L"Updater.exe");
    EXPECT_EQ(starts[6].parameters, L"");
    EXPECT_FALSE(starts[6].shown);
    EXPECT_FALSE(starts[6].waited);

    const auto back = pc.shellLinks.Read(kDesktop + L"도바니 전문점 관리.lnk");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, kFolder + L"DovaniShop.exe");
    EXPECT_TRUE(pc.shellLinks.Read(kGroup + L"도바니 전문점 관리.lnk"));
    EXPECT_TRUE(pc.shellLinks.Read(kDesktop + L"도바니 전문점 POS.lnk"));
    EXPECT_TRUE(pc.shellLinks.Read(kGroup + L"도바니 전문점 POS.lnk"));
    // The removal shortcut goes only into the program group, never onto the desktop.
    EXPECT_FALSE(pc.files.FileExists(kDesktop + L"도바니 전문점 제거.lnk"));
    const auto removal = pc.shellLinks.Read(kGroup + L"도바니 전문점 제거.lnk");
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->path, kSetupCopy);
    EXPECT_EQ(removal->arguments, L"/uninstall \"" + kFolder + L"\"");
    EXPECT_EQ(removal->description, L"도바니포스 도바니 전문점 제거 프로그램");
}

// With only the engine present, netsh adds an inbound and an outbound rule and nothing else
// happens: no Config.ini, no uninstall entry, no dialog.
TEST_F(EnvironmentTest, WithoutAProgramOnlyTheFirewallRuns) {
    MakePresent(SQLEngineCheckBox);
    EXPECT_TRUE(Run());
    EXPECT_THAT(Commands(L"netsh"),
                ElementsAre(::testing::HasSubstr(L"dir=in"), ::testing::HasSubstr(L"dir=out")));
    EXPECT_EQ(pc.processes.Starts().size(), 2u);
    EXPECT_FALSE(pc.files.FileExists(kConfig));
    EXPECT_FALSE(pc.registry.KeyExists(RootKey::LocalMachine, kUninstallKey));
    EXPECT_EQ(host.shown, 0);
}

TEST_F(EnvironmentTest,
       AReinstallationKeepsTheUsersValuesAndGuestAndTheDialogsOkReplacesTheDatabaseKeys) {
    InstallPrograms({ProgramPosCheckBox});
    WriteConfig(L"공통", L"DB_IP", L"10.0.0.1");
    WriteConfig(L"공통", L"DB_PORT", L"1433");
    WriteConfig(L"공통", L"DB_NAME", L"OldShop");
    WriteConfig(L"공통", L"DB_USER", L"changed-by-user");
    // An existing empty store code must stay empty rather than being refilled with the default
    // 0001.
    WriteConfig(L"공통", L"매장코드", L"");  // empty counts as present
    WriteConfig(L"FTP", L"UPDATE", L"0");
    pc.registry.WriteString(RootKey::LocalMachine, kProductKey, L"guest", L"Shop 17");
    pc.registry.WriteString(RootKey::LocalMachine, kProductKey, L"path", L"C:\\Old\\");
    // Every connection attempt fails, so OK in the dialog leads to the unreachable question, which
    // is answered yes to keep the typed server.
    pc.sql.RefuseOpens(L"SQL Server does not exist or access denied.");
    // The server as typed, with what would mean something in a connection string or on a command
    // line, goes into the file as it is.
    const std::wstring typed = L"POS-SERVER,1500;Database={x}\"";
    // The dialog opens pre-filled from the existing file, and only the server field is changed.
    host.user = [&](model::DBConfigWindow& d) {
        EXPECT_EQ(d[DBIPEdit].caption, L"10.0.0.1");  // what the file held
        EXPECT_EQ(d[DBNameEdit].caption, L"OldShop");
        d.UserEditText(DBIPEdit, typed);
        d.UserClick(OKButton);
    };
    ExpectQuestion(kUnreachable, true);

    EXPECT_TRUE(Run());

    EXPECT_EQ(Config(L"공통", L"DB_IP"), typed);
    // OK writes the dialog's own port, so 1433 becomes 4171;
    // ACancelledDialogLeavesAnotherPortAsItWas shows cancel keeps it.
    EXPECT_EQ(Config(L"공통", L"DB_PORT"), L"4171");
    EXPECT_EQ(Config(L"공통", L"DB_NAME"), L"OldShop");
    EXPECT_EQ(Config(L"공통", L"DB_USER"), L"changed-by-user");
    EXPECT_EQ(Config(L"공통", L"매장코드"), L"");
    EXPECT_EQ(Config(L"FTP", L"UPDATE"), L"0");
    EXPECT_EQ(Config(L"POS", L"POS_IP"), L"127.0.0.1");
    EXPECT_EQ(Registry(kProductKey, L"guest"), L"Shop 17");
    EXPECT_EQ(Registry(kProductKey, L"path"), kFolder);
    // The dialog tried the suite's login on its own connection, with the server as typed.
    ASSERT_EQ(pc.sql.Opens().size(), 1u);
    EXPECT_EQ(pc.sql.Opens()[0].server, typed);
    EXPECT_EQ(pc.sql.Opens()[0].user, L"suite-login");
}

// Cancelling keeps DB_PORT at 1433 and fills only the missing DB_IP with the default.
TEST_F(EnvironmentTest, ACancelledDialogLeavesAnotherPortAsItWas) {
    InstallPrograms({ProgramBackCheckBox});
    WriteConfig(L"공통", L"DB_PORT", L"1433");
    CancelTheDialog();
    EXPECT_TRUE(Run());
    EXPECT_EQ(Config(L"공통", L"DB_PORT"), L"1433");
    EXPECT_EQ(Config(L"공통", L"DB_IP"), L"127.0.0.1");
}

// With the engine present, the step first logs in as sa to master at the file's server, with the
// default port appended (SHOP-PC becomes "SHOP-PC,4171"). Success means no dialog and no change to
// the file.
TEST_F(EnvironmentTest, AnEngineReachableWhereTheFilePointsNeedsNoDialog) {
    InstallPrograms({ProgramBackCheckBox});
    MakePresent(SQLEngineCheckBox);
    WriteConfig(L"공통", L"DB_IP", L"SHOP-PC");
    WriteConfig(L"공통", L"DB_NAME", L"OtherShop");

    EXPECT_TRUE(Run());

    EXPECT_EQ(host.shown, 0);
    ASSERT_EQ(pc.sql.Opens().size(), 1u);
    const auto& open = pc.sql.Opens()[0];
    EXPECT_EQ(open.server, L"SHOP-PC,4171");
    EXPECT_EQ(open.user, L"sa");
    EXPECT_EQ(open.database, L"master");
    // A plain comparison inside EXPECT_TRUE, rather than EXPECT_EQ, keeps a failure message from
    // printing the password.
    EXPECT_TRUE(open.password == credentials.SAPassword);
    EXPECT_EQ(Config(L"공통", L"DB_IP"), L"SHOP-PC");
    EXPECT_EQ(Config(L"공통", L"DB_PORT"), L"4171");
    EXPECT_EQ(Config(L"공통", L"DB_NAME"), L"OtherShop");
    // The port rule comes first.
    EXPECT_THAT(Commands(L"netsh")[0], ::testing::HasSubstr(L"localport=4171"));
}

// A refused administrator login opens the dialog. Cancelling it means the dialog itself tries no
// connection, so exactly one open is recorded.
TEST_F(EnvironmentTest, AnEngineThatCannotBeReachedShowsTheDialog) {
    InstallPrograms({ProgramBackCheckBox});
    MakePresent(SQLEngineCheckBox);
    pc.sql.RefuseOpens(L"Login failed for user 'sa'.");
    CancelTheDialog();
    EXPECT_TRUE(Run());
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(pc.sql.Opens().size(), 1u);  // the administrator's try; the dialog tried nothing
}

// No back-office shortcut is made and no error box is expected; TearDown would fail on an
// unscripted one.
TEST_F(EnvironmentTest, OnlyThePosProgramSkipsTheBackOfficeShortcutSilently) {
    InstallPrograms({ProgramPosCheckBox});
    CancelTheDialog();
    EXPECT_TRUE(Run());
    EXPECT_FALSE(pc.files.FileExists(kDesktop + L"도바니 전문점 관리.lnk"));
    EXPECT_TRUE(pc.shellLinks.Read(kDesktop + L"도바니 전문점 POS.lnk"));
    EXPECT_TRUE(pc.shellLinks.Read(kGroup + L"도바니 전문점 제거.lnk"));
}

TEST_F(EnvironmentTest, AProgramGroupThatCannotBeMadeIsReportedAndTheStepStillSucceeds) {
    InstallPrograms({ProgramBackCheckBox, ProgramPosCheckBox});
    // A file sitting where the group folder must go makes the folder impossible to create.
    pc.files.AddFile(L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\도바니포스");
    CancelTheDialog();
    // Two error boxes are expected in order: the folder failure with the system message, then the
    // shortcut failure.
    pc.dialogs.ExpectError(L"프로그램 그룹 폴더를 만들 수 없습니다.\r" +
                           pc.system.SystemMessage(3));
    pc.dialogs.ExpectError(L"바로가기를 만들지 못했습니다.");

    EXPECT_TRUE(Run());

    EXPECT_TRUE(pc.shellLinks.Read(kDesktop + L"도바니 전문점 관리.lnk"));
    // After the first failed shortcut, the remaining ones are skipped, so the desktop POS shortcut
    // is never attempted even though the desktop exists.
    EXPECT_FALSE(pc.files.FileExists(kDesktop + L"도바니 전문점 POS.lnk"));  // not attempted
}

TEST_F(EnvironmentTest, ARefusedRegistryWriteEndsTheStepWithoutAMessage) {
    InstallPrograms({ProgramBackCheckBox});
    pc.registry.CreateKey(RootKey::LocalMachine, kProductKey);
    // The step writes the uninstall entry before the product key, so the refusal stops it after
    // the first and before Config.ini and the dialog.
    pc.registry.DenyWrites(RootKey::LocalMachine, kProductKey);

    EXPECT_FALSE(Run());

    EXPECT_EQ(Registry(kUninstallKey, L"DisplayName"), L"도바니 전문점");  // what was written stays
    EXPECT_FALSE(pc.files.FileExists(kConfig));
    EXPECT_EQ(host.shown, 0);
}

// With no host, the dialog counts as cancelled and no close question is asked, so the default
// server is written.
TEST_F(EnvironmentTest, WithoutADialogHostTheDialogCountsAsCancelled) {
    form.SetDialogHost(nullptr);
    InstallPrograms({ProgramBackCheckBox});
    EXPECT_TRUE(Run());
    EXPECT_EQ(Config(L"공통", L"DB_IP"), L"127.0.0.1");
}

}  // namespace
}  // namespace dovani::testing
