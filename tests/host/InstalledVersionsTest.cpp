// What the detection finds of .NET, Windows Installer, PowerShell and SQL Server, the engine lock
// and the database test, on the simulated PC.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/Text.h"
#include "tests/host/SelectionTestSupport.h"
#include "toolkit/InstalledVersions.h"
#include "toolkit/ServiceState.h"

namespace dovani::testing {
namespace {

using namespace core;
using namespace model;
using platform::FileVersion;
using platform::RootKey;

// The three engine keys the detection probes; in the tests below, a key alone does not count, and
// each engine also needs its tools file under Program Files.
const wchar_t* const kSql2008Key = L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools";
const wchar_t* const kSql2005Key = L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\90\\Tools";
const wchar_t* const kSql2000Key =
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\80\\Replication\\ArticleResolver";

// A PC with the installer's window whose system folders are read, as at start-up; the
// detection shows no box.
struct DetectionPc {
    // Fills the three system folders the way start-up does, each ending in a backslash, so the
    // file helpers below can append relative names directly.
    DetectionPc() {
        auto& state = app.form.State();
        state.WindowsFolder = model::IncludeBackslash(app.pc.system.WindowsDirectory());
        state.SystemFolder = model::IncludeBackslash(app.pc.system.SystemDirectory());
        state.ProgramFilesFolder = model::IncludeBackslash(app.pc.system.ProgramFilesDirectory());
    }
    // Checks the scripted dialogs when the PC goes away; tests that build a PC per case therefore
    // judge every case on its own.
    ~DetectionPc() { app.ExpectDialogsDone(); }

    void Key(const std::wstring& key) { app.pc.registry.CreateKey(RootKey::LocalMachine, key); }
    void WindowsFile(const std::wstring& name, std::optional<FileVersion> version = {}) {
        app.pc.files.AddFile(app.form.State().WindowsFolder + name, {.version = version});
    }
    void SystemFile(const std::wstring& name, std::optional<FileVersion> version = {}) {
        app.pc.files.AddFile(app.form.State().SystemFolder + name, {.version = version});
    }
    void ProgramFile(const std::wstring& name, std::optional<FileVersion> version = {}) {
        app.pc.files.AddFile(app.form.State().ProgramFilesFolder + name, {.version = version});
    }
    // Makes a complete 2008 install: the tools key plus SQLSVC.DLL carrying the given version,
    // from which the edition is read.
    void Sql2008(FileVersion version) {
        Key(kSql2008Key);
        ProgramFile(L"Microsoft SQL Server\\100\\Tools\\Binn\\SQLSVC.DLL", version);
    }
    // Makes a complete 2005 install; the file needs no version, only its presence.
    void Sql2005() {
        Key(kSql2005Key);
        ProgramFile(L"Microsoft SQL Server\\90\\Tools\\Binn\\SQLSVC90.DLL");
    }
    // Runs the detection with a database probe that counts its calls in probes and answers with
    // databaseOpens, so tests can tell whether the probe ran and steer its result.
    void Check(bool checkDatabase = false) {
        toolkit::CheckInstalledVersions(app.ctx(), checkDatabase, [this] {
            ++probes;
            return databaseOpens;
        });
    }
    const model::SetupState& State() { return app.form.State(); }
    // Asserts that the engine choice is locked: the tick box is greyed out but ticked, and the
    // list is greyed out on the given row.
    void ExpectEngineLocked(int entry) {
        EXPECT_FALSE(app[SQLEngineCheckBox].enabled);
        EXPECT_TRUE(app[SQLEngineCheckBox].checked);
        EXPECT_FALSE(app[SQLEngineComboBox].enabled);
        EXPECT_EQ(app[SQLEngineComboBox].itemIndex, entry);
    }

    InstallerOnPc app;
    bool databaseOpens = true;
    int probes = 0;
};

// The fixture shares one PC across a whole test, so later Check calls see what earlier steps left
// behind.
class InstalledVersionsTest : public ::testing::Test, protected DetectionPc {};

TEST(InstalledVersions, DotNetNeedsItsKeyAndItsFile) {
    const struct {
        const char* layout;
        bool key35, file35, key20, file20;
        double expected;
    } cases[] = {
        {"nothing", false, false, false, false, 0},
        {"3.5 complete", true, true, false, false, 3.5},
        {"3.5 and 2.0 complete", true, true, true, true, 3.5},
        {"3.5 key without its file, 2.0 complete", true, false, true, true, 2.0},
        {"both keys, no file", true, false, true, false, 0},
        {"2.0 file without its key", false, false, false, true, 0},
    };
    // Each layout gets a fresh PC. 3.5 counts only when both its key and its Build.Tasks file are
    // present; a 3.5 key without its file falls back to a complete 2.0, and a key or a file alone
    // counts as nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        DetectionPc pc;
        if (c.key35) pc.Key(L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5");
        if (c.file35) {
            pc.WindowsFile(L"Microsoft.NET\\Framework\\v3.5\\Microsoft.Build.Tasks.v3.5.dll");
        }
        if (c.key20) pc.Key(L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727");
        if (c.file20) pc.WindowsFile(L"Microsoft.NET\\Framework\\v2.0.50727\\mscorlib.dll");
        pc.Check();
        EXPECT_EQ(pc.State().DotNetFxVersion, c.expected);
    }
}

TEST_F(InstalledVersionsTest, WindowsInstallerIsTheMajorMinorVersionOfMsiDll) {
    const struct {
        std::optional<FileVersion> version;
        double expected;
    } cases[] = {
        {FileVersion{4, 5, 6001, 22159}, 4.5},
        {FileVersion{5, 0, 7600, 16385}, 5.0},
        {FileVersion{3, 1, 4000, 2435}, 3.1},
        {std::nullopt, 65535.65535},  // no version resource: above every threshold
    };
    // msi.dll is added again for each case on the one fixture PC; the value is the file's major
    // and minor parts, so 4.5.6001.22159 gives 4.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        SystemFile(L"msi.dll", c.version);
        Check();
        EXPECT_EQ(State().InstallerVersion, c.expected);
    }
    // With the file gone the version drops back to 0, so a later run does not keep an earlier
    // reading.
    app.pc.files.DeleteFile(State().SystemFolder + L"msi.dll");
    Check();
    EXPECT_EQ(State().InstallerVersion, 0);
}

TEST_F(InstalledVersionsTest, PowerShellNeedsItsKeyWithInstallOne) {
    const wchar_t* const key = L"SOFTWARE\\Microsoft\\PowerShell\\1";
    auto& registry = app.pc.registry;
    Check();
    EXPECT_EQ(State().PowerShellVersion, 0) << "no key";
    Key(key);
    Check();
    EXPECT_EQ(State().PowerShellVersion, 0) << "no value";
    // Only a DWORD Install of 1 marks PowerShell present; a value of 0, or the text "1", leaves
    // the version at 0.
    registry.WriteDword(RootKey::LocalMachine, key, L"Install", 0);
    Check();
    EXPECT_EQ(State().PowerShellVersion, 0) << "Install = 0";
    registry.WriteString(RootKey::LocalMachine, key, L"Install", L"1");
    Check();
    EXPECT_EQ(State().PowerShellVersion, 0) << "Install stored as text";
    registry.WriteDword(RootKey::LocalMachine, key, L"Install", 1);
    Check();
    EXPECT_EQ(State().PowerShellVersion, 1.0);
}

TEST_F(InstalledVersionsTest, SqlServer2008ToolsTellTheirEditionByTheFileVersion) {
    const struct {
        FileVersion version;
        double expected;
    } cases[] = {
        {{2007, 100, 1600, 22}, 10.0},
        {{2009, 100, 1600, 0}, 10.0},
        {{2009, 100, 1600, 1}, 10.5},
        {{2009, 100, 4000, 0}, 10.5},
    };
    // One fixture PC serves all rows. The cases straddle 2009.100.1600.0, which still reads as
    // 10.0, while .1 above it or a larger third part reads as 10.5; row 0 of the engine list is
    // locked each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Sql2008(c.version);
        Check();
        EXPECT_EQ(State().SQLVersion, c.expected);
        ExpectEngineLocked(0);
    }
}

TEST_F(InstalledVersionsTest, TheFirstCompleteEngineInOrderIsTheOneFound) {
    // Engines are tried as 2008, then 2005, then 2000: the incomplete 2008 entry is skipped, and
    // the complete 2005 one wins over the complete 2000 one, locking row 1.
    Key(kSql2008Key);  // the 2008 tools key without its file
    Sql2005();
    Key(kSql2000Key);
    ProgramFile(L"Microsoft SQL Server\\80\\Tools\\Binn\\sqlsvc.DLL");
    Check();
    EXPECT_EQ(State().SQLVersion, 9.0);
    ExpectEngineLocked(1);
}

TEST_F(InstalledVersionsTest, SqlServer2000IsFoundByItsReplicationKeyAndToolsFile) {
    Key(kSql2000Key);
    Check();
    EXPECT_EQ(State().SQLVersion, 0) << "key without file";
    // Without a found engine the tick box stays usable.
    EXPECT_TRUE(app[SQLEngineCheckBox].enabled);
    ProgramFile(L"Microsoft SQL Server\\80\\Tools\\Binn\\sqlsvc.DLL");
    Check();
    EXPECT_EQ(State().SQLVersion, 8.0);
    ExpectEngineLocked(2);
}

TEST_F(InstalledVersionsTest, EveryRunSetsEveryVersionAnewButKeepsAnEarlierLock) {
    Sql2005();
    Key(L"SOFTWARE\\Microsoft\\PowerShell\\1");
    app.pc.registry.WriteDword(RootKey::LocalMachine, L"SOFTWARE\\Microsoft\\PowerShell\\1",
                               L"Install", 1);
    Check();
    ASSERT_EQ(State().SQLVersion, 9.0);

    // Removing the keys resets the SQL and PowerShell versions to 0 on the next run, yet the list
    // stays locked on the row the first run set; a later Check does not undo the lock.
    app.pc.registry.DeleteKey(RootKey::LocalMachine, kSql2005Key);
    app.pc.registry.DeleteKey(RootKey::LocalMachine, L"SOFTWARE\\Microsoft\\PowerShell");
    Check();
    EXPECT_EQ(State().SQLVersion, 0);
    EXPECT_EQ(State().PowerShellVersion, 0);
    ExpectEngineLocked(1);
}

TEST(InstalledVersions, TheDatabaseIsTestedOnlyOnARunningSelectedEngine) {
    const struct {
        const char* situation;
        bool engineFound;
        std::uint32_t service;
        bool checkDatabase, opens;
        bool probed, present;
    } cases[] = {
        {"engine running, database opens", true, platform::ServiceRunning, true, true, true, true},
        {"database does not open", true, platform::ServiceRunning, true, false, true, false},
        {"service stopped", true, platform::ServiceStopped, true, true, false, false},
        {"service not installed", true, platform::ServiceUnknown, true, true, false, false},
        {"no engine ticked", false, platform::ServiceRunning, true, true, false, false},
        {"database test off", true, platform::ServiceRunning, false, true, false, false},
    };
    // Only the first two cases probe: an engine found, MSSQLSERVER running and the database test
    // on. A ServiceUnknown row sets no state, leaving the service absent. The database box ends
    // ticked and greyed out only when the probe opens the database; otherwise it stays unticked
    // and usable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        DetectionPc pc;
        if (c.engineFound) pc.Sql2005();
        if (c.service != platform::ServiceUnknown)
            pc.app.pc.services.SetState(L"MSSQLSERVER", c.service);
        pc.databaseOpens = c.opens;
        pc.Check(c.checkDatabase);
        EXPECT_EQ(pc.probes > 0, c.probed);
        EXPECT_EQ(pc.app[SQLDBFileCheckBox].checked, c.present);
        EXPECT_EQ(pc.app[SQLDBFileCheckBox].enabled, !c.present);
    }
}

TEST(InstalledVersions, VersionTextsBecomeNumbersOnlyWhenTheyAreNumbers) {
    const struct {
        const wchar_t* text;
        std::optional<double> number;
    } cases[] = {
        {L"4.5", 4.5}, {L"5.0", 5.0}, {L"3", 3.0},   {L"65535.65535", 65535.65535},
        {L"", {}},     {L".5", {}},   {L"4.", {}},   {L"4.5.1", {}},
        {L"4,5", {}},  {L" 4.5", {}}, {L"-4.5", {}}, {L"4.5a", {}},
    };
    // A version text converts only as digits, optionally followed by one dot and more digits; an
    // empty text, a dot at either end, a second dot, a comma, a sign, a leading space or a
    // trailing letter gives no number.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(toolkit::ParseVersionNumber(c.text), c.number);
    }
}

// Start-up: on a PC with SQL Server 2005 running and the suite's database in it, the window
// opens with both database boxes present, after one probe as the installing Windows user.
TEST(InstalledVersionsAtStart, AnInstalledDatabaseMakesTheDatabaseFilesPresent) {
    sim::SimPc pc(sim::WindowsPreset::Win7x86);
    const auto programFiles = model::IncludeBackslash(pc.system.ProgramFilesDirectory());
    pc.registry.CreateKey(RootKey::LocalMachine, kSql2005Key);
    pc.files.AddFile(programFiles + L"Microsoft SQL Server\\90\\Tools\\Binn\\SQLSVC90.DLL");
    pc.services.SetState(L"MSSQLSERVER", platform::ServiceRunning);
    pc.sql.AddDatabase(L"DovaniShop");
    auto ports = pc.Ports();
    // Login credentials are passed to the form, yet the probe checked below is expected to use
    // Windows authentication.
    core::TSetupMainForm form(ports, {}, {L"login", L"login-secret", L"sa-secret"});

    // Start-up order as the program runs it: FormCreate, then the window shown, then FormShow,
    // after which the detection and the database probe have happened.
    form.FormCreate();
    form.Window().Show();
    form.FormShow();

    const auto& w = form.Window();
    EXPECT_EQ(form.State().SQLVersion, 9.0);
    EXPECT_FALSE(w[SQLEngineComboBox].enabled);
    EXPECT_EQ(w[SQLEngineComboBox].itemIndex, 1);
    EXPECT_TRUE(w[SQLDBFileCheckBox].checked);
    EXPECT_FALSE(w[SQLDBFileCheckBox].enabled);
    // Exactly one open is expected; afterwards no session stays open and the form's own connection
    // is not connected.
    ASSERT_EQ(pc.sql.Opens().size(), 1u);
    EXPECT_EQ(pc.sql.Opens()[0].authentication, platform::SqlAuthentication::Windows);
    EXPECT_EQ(pc.sql.Opens()[0].server, L"POS-PC");
    EXPECT_EQ(pc.sql.Opens()[0].database, L"DovaniShop");
    EXPECT_EQ(pc.sql.OpenSessions(), 0) << "the probe closes its connection again";
    EXPECT_FALSE(form.Database().DBConnection.Connected());
}

}  // namespace
}  // namespace dovani::testing
