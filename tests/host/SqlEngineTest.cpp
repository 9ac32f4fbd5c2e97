// SQL Server's engine on the simulated PC: the editions' downloads and command lines, the checks
// before them, the verification, the SQL Server 2000 client tools and every failure's message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/SqlEngine.h"
#include "platform/ErrorCodes.h"
#include "tests/host/DownloadTestServer.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {
namespace {

using namespace platform;
using model::SQLEngineCheckBox;
using model::SQLEngineComboBox;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The working folder where packages are downloaded and run; it ends with a backslash, so file
// names append directly.
const std::wstring kSource = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
const std::wstring kServer = L"http://update.test:8080";
// The signed folder on the update server that every package is fetched from.
const std::wstring kCommon = kServer + L"/FTP/Update/Common/Setup/";
const std::wstring kProgramFiles = L"C:\\Program Files\\";
// Test values only; the messages and the command lines below name them through Masked().
const database::DatabaseCredentials kCredentials{L"rx\"login", L"login pw", L"sa-Secret9"};

const std::wstring k2008R2 = L"Microsoft SQL Server 2008 R2 Express Edition";
const std::wstring k2005 = L"Microsoft SQL Server 2005 Express Edition SP4";
const std::wstring k2000 = L"Microsoft SQL Server 2000 MSDE SP4";
const std::wstring kNetLibTcp =
    L"SOFTWARE\\Microsoft\\MSSQLServer\\MSSQLServer\\SuperSocketNetLib\\Tcp";
const std::wstring kToolsKey = L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\80\\Tools\\ClientSetup";

// What a command line looks like with the SA password replaced by a mark, so that a failing
// comparison never prints it.
std::wstring Masked(std::wstring text) {
    // The SA password that Masked replaces.
    const std::wstring& secret = kCredentials.SAPassword;
    // Each search resumes where the mark was placed. The mark cannot contain the password, so the
    // loop moves on after every replacement.
    for (auto at = text.find(secret); at != std::wstring::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), L"<SA>");
    }
    return text;
}

// An installation failure box: the edition line, then "\r", then the reason.
std::wstring InstallFailed(const std::wstring& edition, const std::wstring& reason) {
    return edition + L"을(를) 설치하지 못했습니다.\r" + reason;
}
// A download failure box, naming the edition and the missing file before the reason.
std::wstring DownloadFailed(const std::wstring& edition, const std::wstring& file,
                            const std::wstring& reason) {
    return edition + L" 파일(" + file + L")을 다운로드 하지 못해 설치를 진행할 수 없습니다.\r" +
           reason;
}
const std::wstring kFileNotFound = L"지정된 파일을 찾을 수 없습니다.";
const std::wstring kAccessDenied = L"액세스가 거부되었습니다.";
const std::wstring kPathNotFound = L"지정된 경로를 찾을 수 없습니다.";
const std::wstring kNameQuestion =
    L"%s 이름에 영문(또는 숫자) 이외의 값이 있으면 데이터베이스를 설치 시 문제가 발생합니다.\r"
    L"이 설치 프로그램을 종료하고 컴퓨터 및 사용자 이름을 모두 영문으로 수정 하기를 권장합니다.\r"
    L"\r경고를 무시하고 계속 설치 하시겠습니까?";
std::wstring NameQuestion(const std::wstring& word) {
    // kNameQuestion starts with "%s", so substr(2) drops the placeholder and the word is put in
    // front. NameQuestion(L"컴퓨터") gives "컴퓨터 이름에 ...".
    return word + kNameQuestion.substr(2);
}
const std::wstring kAdministratorOnly =
    L"Windows Vista, Windows 7 이상에서는 'Administrator'로 로그인해야\rMicrosoft SQL Server를 "
    L"설치할 수 있습니다.\r재부팅 후 로그인 시 'Administrator'를 선택해 주십시오.";

const TestKey& PublisherKey() {
    // Loaded once from the PEM file on first use and shared by every test.
    static const TestKey key("test-private.pem");
    return key;
}

// What each edition's setup leaves for the detection: its key and its tools library.
struct EngineTrace {
    // The registry key that the setup creates.
    const wchar_t* key;
    // A path below Program Files; Leave creates a file there with the given version resource.
    const wchar_t* file;
    FileVersion version;
};
const EngineTrace k2008R2Trace{L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools",
                               L"Microsoft SQL Server\\100\\Tools\\Binn\\SQLSVC.DLL",
                               {2009, 100, 1600, 1}};
const EngineTrace k2005Trace{L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\90\\Tools",
                             L"Microsoft SQL Server\\90\\Tools\\Binn\\SQLSVC90.DLL",
                             {2005, 90, 5000, 0}};
const EngineTrace k2000Trace{
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\80\\Replication\\ArticleResolver",
    L"Microsoft SQL Server\\80\\Tools\\Binn\\sqlsvc.DLL",
    {2000, 80, 2039, 0}};
// SQL Server 2008 without R2: detected as version 10.
const EngineTrace k2008Trace{k2008R2Trace.key, k2008R2Trace.file, {2007, 100, 1600, 22}};

struct Shortcut {
    std::wstring target, name, group;
};

// A Korean PC (Windows 7 unless told) with the installer's window, the engine selected, a working
// folder and a signed common folder on the update server; computer POS01, user Administrator.
struct EnginePc {
    // Builds a ready PC. Folders exist before the state names them, the 64-bit flag is set only
    // for Win7x64, and the engine box is ticked. No edition is chosen here; tests call Choose.
    explicit EnginePc(sim::WindowsPreset preset = sim::WindowsPreset::Win7x86) : app(preset) {
        pc().files.AddFolder(kSource);
        pc().files.AddFolder(kProgramFiles);
        state().SourceFolder = kSource;
        state().ProgramFilesFolder = kProgramFiles;
        state().Windows64bit = preset == sim::WindowsPreset::Win7x64;
        pc().system.Settings().computerName = L"POS01";
        pc().system.Settings().userName = L"Administrator";
        pc().dialogs.RequireCaption(L"DovaniPOS Shop Setup");
        app.window().SetChecked(SQLEngineCheckBox, true);
    }

    sim::SimPc& pc() { return app.pc; }
    model::SetupState& state() { return app.form.State(); }
    // Tests use index 0 for 2008 R2, 1 for 2005, 2 for 2000 and -1 for no pick.
    void Choose(int edition) { app.window().SetItemIndex(SQLEngineComboBox, edition); }

    // Every package is published into the signed folder with the same default time.
    void Publish(const std::wstring& name, const std::string& body = "MZ package") {
        folder.Publish(name, body, sim::kDefaultClock);
    }
    // The program's run leaves the engine's traces on the PC.
    void SetupLeaves(const std::wstring& program, const EngineTrace& trace) {
        // The effect captures this, so the EnginePc must stay in place while the program can still
        // be started.
        pc().processes.SetProgram(program, {.effect = [this, trace] { Leave(trace); }});
    }
    void Leave(const EngineTrace& trace) {
        pc().registry.CreateKey(RootKey::LocalMachine, trace.key);
        pc().files.AddFile(kProgramFiles + trace.file, {.version = trace.version});
    }
    // The SQL Server 2000 packages; the unpacker lays the setup out in the "SQL" folder.
    void Publish2000() {
        // The unpacker, the engine archive and the client tools archive.
        for (const auto* name : {L"7za.exe", L"SQL2000SP4.7z", L"SQL2000Tool.7z"}) Publish(name);
        // Starting the unpacker lays out the setup, and starting that setup leaves the 2000
        // traces.
        pc().processes.SetProgram(kUnpacker, {.effect = [this] { UnpackSetup(); }});
        SetupLeaves(kSource + L"SQL\\Setup.exe", k2000Trace);
    }
    void UnpackSetup() {
        // The latest start is the unpacker call now running. Only the engine archive yields
        // SQL\Setup.exe; the tools archive adds nothing.
        if (Starts().back().parameters.find(L"SQL2000SP4.7z") != std::wstring::npos) {
            pc().files.AddFile(kSource + L"SQL\\Setup.exe");
        }
    }

    bool Run() {
        // The last argument stands in for shortcut creation and records each requested shortcut.
        return database::InstallSQLEngine(
            app.ctx(), server, kCredentials,
            [this](const std::wstring& target, const std::wstring& name,
                   const std::wstring& group) {
                shortcuts.push_back({target, name, group});
            });
    }

    std::vector<sim::SimStart> Starts() { return pc().processes.Starts(); }
    // Each start as "<file> <parameters>", the password masked.
    std::vector<std::wstring> Commands() {
        std::vector<std::wstring> commands;
        for (const auto& start : Starts()) {
            // The password is masked before the command joins the list, so a failing comparison
            // cannot print it.
            commands.push_back(Masked(start.file + L" " + start.parameters));
        }
        return commands;
    }
    // GET requests in the order they were made.
    std::vector<std::wstring> Fetched() { return pc().http.Urls(L"GET"); }
    void ExpectBox(bool checked, bool enabled, bool listEnabled = true) {
        EXPECT_EQ(app[SQLEngineCheckBox].checked, checked);
        EXPECT_EQ(app[SQLEngineCheckBox].enabled, enabled);
        EXPECT_EQ(app[SQLEngineComboBox].enabled, listEnabled);
    }
    bool NetworkConfigured() {
        // The network step counts as done only when this value reads exactly "4171".
        return pc().registry.ReadString(RootKey::LocalMachine, kNetLibTcp, L"TcpPort") == L"4171";
    }

    // Members initialize in declaration order: folder reaches the PC through app, so app must come
    // before it.
    const std::wstring kUnpacker = kSource + L"7za.exe";
    InstallerOnPc app;
    // The server trusts the public half of the key that folder signs with, so published files pass
    // verification.
    toolkit::UpdateServer server{kServer, {PublisherKey().PublicDer()}};
    SignedFolder folder{pc().http, kCommon, PublisherKey()};
    std::vector<Shortcut> shortcuts;
};

class SqlEngineTest : public ::testing::Test {
  protected:
    void TearDown() override { on.app.ExpectDialogsDone(); }
    EnginePc on;
};

// A disabled box stands for an engine found at start. In all three cases Run succeeds without a
// HEAD request or a start and leaves the tick as it was.
TEST(SqlEngineNothingToDo, WithoutASelectedEngineOrAKnownEditionNothingHappens) {
    const struct {
        const char* what;
        bool enabled, checked;
        int edition;
    } cases[] = {
        {"engine found at start", false, true, 0},
        {"engine not ticked", true, false, 0},
        {"no edition picked", true, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnginePc on;
        on.Choose(c.edition);
        on.app.window().SetChecked(SQLEngineCheckBox, c.checked);
        on.app.window().SetEnabled(SQLEngineCheckBox, c.enabled);
        EXPECT_TRUE(on.Run());
        EXPECT_THAT(on.pc().http.Urls(L"HEAD"), IsEmpty());
        EXPECT_THAT(on.Starts(), IsEmpty());
        EXPECT_EQ(on.app[SQLEngineCheckBox].checked, c.checked);
        on.app.ExpectDialogsDone();
    }
}

// The Hangul computer name would raise a question, but the 2000 refusal on Windows 7 comes first.
// The tick and the box stay as they were.
TEST_F(SqlEngineTest, SqlServer2000IsRefusedOnWindows7BeforeAnyQuestionOrDownload) {
    on.pc().system.Settings().computerName = L"매장PC";
    on.Choose(2);
    on.pc().dialogs.ExpectError(k2000 +
                                L"은(는)\rWindows Vista, Windows 7 이상에는 설치할 수 없습니다.");
    EXPECT_FALSE(on.Run());
    EXPECT_THAT(on.Fetched(), IsEmpty());
    EXPECT_THAT(on.Starts(), IsEmpty());
    on.ExpectBox(true, true);
}

// On Windows XP, where any user may install, so that the names alone decide.
TEST(SqlEngineNames, ADoubleByteNameIsQuestionedOnceAndNoStopsBeforeTheDownload) {
    // Each row lists the expected questions in order with their answers.
    const struct {
        const char* what;
        std::wstring computer, user;
        std::vector<std::pair<std::wstring, bool>> questions;  // word, answer
    } cases[] = {
        {"Hangul computer name, yes", L"매장PC", L"Owner", {{L"컴퓨터", true}}},
        {"Hangul computer name, no", L"매장PC", L"Owner", {{L"컴퓨터", false}}},
        {"Hanja user name, no", L"POS01", L"金", {{L"사용자 계정", false}}},
        {"both, yes twice", L"카운터", L"김", {{L"컴퓨터", true}, {L"사용자 계정", true}}},
        {"the computer's no ends it", L"카운터", L"김", {{L"컴퓨터", false}}},
        {"ASCII and Latin letters pass unasked", L"POS-01", L"José", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnginePc on(sim::WindowsPreset::XpSp2);
        on.pc().system.Settings().computerName = c.computer;
        on.pc().system.Settings().userName = c.user;
        on.Choose(1);
        for (const auto& [word, yes] : c.questions) {
            on.pc().dialogs.ExpectConfirmation(NameQuestion(word), yes);
        }
        // The run goes on when no question is asked or the last answer is yes. In "the computer's
        // no ends it" the user name is never asked about.
        const bool goesOn = c.questions.empty() || c.questions.back().second;
        // Nothing is on the server: a run that goes on ends at the download.
        if (goesOn) {
            on.pc().dialogs.ExpectError(
                DownloadFailed(k2005, L"SQLEXPR_ADV_KOR.exe", kFileNotFound));
        }
        EXPECT_FALSE(on.Run());
        // HEAD requests appear exactly when the run reached the download.
        EXPECT_EQ(on.pc().http.Urls(L"HEAD").empty(), !goesOn);
        EXPECT_EQ(on.app[SQLEngineCheckBox].checked, !goesOn) << "cleared by the failed download";
        on.app.ExpectDialogsDone();
    }
}

TEST(SqlEngineAdministrator, OnWindows7TheAdministratorInAnyCaseGoesOn) {
    for (const std::wstring user : {L"Administrator", L"ADMINISTRATOR", L"administrator"}) {
        SCOPED_TRACE(std::string(user.begin(), user.end()));
        EnginePc on;
        on.pc().system.Settings().userName = user;
        on.Choose(0);
        // Nothing is published, so an administrator whose name differs only in case gets as far as
        // the download, which fails.
        on.pc().dialogs.ExpectError(InstallFailed(k2008R2, kFileNotFound));
        EXPECT_FALSE(on.Run());
        EXPECT_THAT(on.pc().http.Urls(L"HEAD"), Not(IsEmpty())) << "went on to the download";
        on.app.ExpectDialogsDone();
    }
}

// Another user on Windows 7 gets one hidden, waited "net" call that switches the Administrator
// account on, then the message. Nothing is downloaded and the tick stays.
TEST_F(SqlEngineTest, OnWindows7AnotherUserIsToldAndTheAdministratorAccountIsSwitchedOn) {
    on.pc().system.Settings().userName = L"kim";
    on.Choose(0);
    on.pc().dialogs.ExpectError(kAdministratorOnly);
    EXPECT_FALSE(on.Run());
    const auto starts = on.Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].file, L"net");
    EXPECT_EQ(starts[0].parameters, L"user administrator /active:yes");
    EXPECT_FALSE(starts[0].shown);
    EXPECT_TRUE(starts[0].waited);
    EXPECT_THAT(on.Fetched(), IsEmpty());
    on.ExpectBox(true, true);
}

// The masked 2008 R2 command line; the sysadmin account is the computer name, a backslash and the
// user, and the line ends with a space.
const std::wstring k2008R2Parameters =
    L"/QUIETSIMPLE /IACCEPTSQLSERVERLICENSETERMS /ACTION=Install /FEATURES=SQL,IS,Tools "
    L"/INSTANCEID=MSSQLSERVER /INSTANCENAME=MSSQLSERVER /SAPWD=\"<SA>\" /SECURITYMODE=\"SQL\" "
    L"/SQLCOLLATION=\"Korean_Wansung_CI_AS\" /SQLSVCACCOUNT=\"NT AUTHORITY\\SYSTEM\" "
    L"/ISSVCACCOUNT=\"NT AUTHORITY\\NetworkService\" "
    L"/SQLSYSADMINACCOUNTS=\"POS01\\Administrator\" /TCPENABLED=1 ";

// Both packages are published, but only the one for the platform's bitness is fetched.
TEST(SqlEngine2008R2, RunsThePackageOfThePlatformUnattendedIsVerifiedAndConfigured) {
    for (const bool windows64 : {false, true}) {
        SCOPED_TRACE(windows64 ? "64-bit" : "32-bit");
        EnginePc on(windows64 ? sim::WindowsPreset::Win7x64 : sim::WindowsPreset::Win7x86);
        const std::wstring package =
            windows64 ? L"SQLEXPRWT_x64_KOR.exe" : L"SQLEXPRWT_x86_KOR.exe";
        on.Publish(L"SQLEXPRWT_x64_KOR.exe", "MZ 64");
        on.Publish(L"SQLEXPRWT_x86_KOR.exe", "MZ 32");
        on.SetupLeaves(kSource + package, k2008R2Trace);
        on.Choose(0);

        EXPECT_TRUE(on.Run());

        EXPECT_THAT(on.Fetched(), Contains(kCommon + package));
        EXPECT_THAT(on.Fetched(), Not(Contains(kCommon + (windows64 ? L"SQLEXPRWT_x86_KOR.exe"
                                                                    : L"SQLEXPRWT_x64_KOR.exe"))));
        const auto starts = on.Starts();
        // Exactly two starts: the setup, shown and waited, then "net start MSSQLSERVER" from the
        // network step.
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[0].file, kSource + package);
        EXPECT_EQ(Masked(starts[0].parameters), k2008R2Parameters);
        EXPECT_TRUE(starts[0].shown);
        EXPECT_TRUE(starts[0].waited);
        EXPECT_EQ(Masked(starts[1].file + L" " + starts[1].parameters), L"net start MSSQLSERVER")
            << "the network configuration starts the engine on its port";
        // After verification the version is 10.5, and the box and list are disabled with the tick
        // kept.
        EXPECT_EQ(on.state().SQLVersion, 10.5);
        on.ExpectBox(true, false, false);
        EXPECT_TRUE(on.NetworkConfigured());
        on.app.ExpectDialogsDone();
    }
}

// 2005 passes the user name to setup and is recorded as version 9.
TEST_F(SqlEngineTest, SqlServer2005RunsItsPackageWithTheUserNameAndIsVerified) {
    on.Choose(1);
    on.Publish(L"SQLEXPR_ADV_KOR.exe");
    on.SetupLeaves(kSource + L"SQLEXPR_ADV_KOR.exe", k2005Trace);
    EXPECT_TRUE(on.Run());
    const auto starts = on.Starts();
    ASSERT_GE(starts.size(), 1u);
    EXPECT_EQ(starts[0].file, kSource + L"SQLEXPR_ADV_KOR.exe");
    EXPECT_EQ(Masked(starts[0].parameters),
              L"/qb INSTANCENAME=MSSQLSERVER ADDLOCAL=ALL SAPWD=<SA> USERNAME=Administrator "
              L"SECURITYMODE=SQL SQLCOLLATION=Korean_Wansung_CI_AS SQLAUTOSTART=1 "
              L"SQLBROWSERAUTOSTART=0 ENABLERANU=1 EXTERNALCONTROL=1 MSINEWINSTANCE=1 "
              L"REBOOT=ReallySuppress DISABLENETWORKPROTOCOLS=0 ");
    EXPECT_TRUE(starts[0].shown);
    EXPECT_TRUE(starts[0].waited);
    EXPECT_EQ(on.state().SQLVersion, 9);
    on.ExpectBox(true, false, false);
    EXPECT_TRUE(on.NetworkConfigured());
}

// A user name with a blank is quoted so the setup reads it as one value.
TEST(SqlEngine2005, AUserNameWithABlankStaysOneValueOfTheSetup) {
    EnginePc on(sim::WindowsPreset::XpSp2);
    on.pc().system.Settings().userName = L"Kim Owner";
    on.Choose(1);
    on.Publish(L"SQLEXPR_ADV_KOR.exe");
    on.SetupLeaves(kSource + L"SQLEXPR_ADV_KOR.exe", k2005Trace);
    EXPECT_TRUE(on.Run());
    EXPECT_THAT(Masked(on.Starts()[0].parameters),
                HasSubstr(L" USERNAME=\"Kim Owner\" SECURITYMODE=SQL "));
    on.app.ExpectDialogsDone();
}

class SqlEngine2000Test : public ::testing::Test {
  protected:
    void TearDown() override { on.app.ExpectDialogsDone(); }
    EnginePc on{sim::WindowsPreset::XpSp2};
};

// The signed index and its signature are fetched first, then all three 2000 packages in one batch.
// The engine archive is unpacked hidden into the SQL folder before that folder's setup runs.
TEST_F(SqlEngine2000Test, IsUnpackedInOneBatchThenItsSetupRunsFromTheSqlFolder) {
    on.Choose(2);
    on.Publish2000();
    EXPECT_TRUE(on.Run());
    EXPECT_THAT(on.Fetched(), ElementsAre(kCommon + L"FileIndex.sha256",
                                          kCommon + L"FileIndex.sha256.sig", kCommon + L"7za.exe",
                                          kCommon + L"SQL2000SP4.7z", kCommon + L"SQL2000Tool.7z"));
    const auto starts = on.Starts();
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(
        Masked(starts[0].file + L" " + starts[0].parameters),
        kSource + L"7za.exe x -y -o\"" + kSource + L"SQL\" \"" + kSource + L"SQL2000SP4.7z\"");
    EXPECT_FALSE(starts[0].shown);
    EXPECT_TRUE(starts[0].waited);
    EXPECT_EQ(Masked(starts[1].file + L" " + starts[1].parameters),
              kSource + L"SQL\\Setup.exe SAPWD=<SA> SECURITYMODE=SQL DISABLENETWORKPROTOCOLS=0");
    EXPECT_TRUE(starts[1].shown);
    EXPECT_TRUE(starts[1].waited);
    // The 2000 engine is recorded as version 8.
    EXPECT_EQ(on.state().SQLVersion, 8);
    on.ExpectBox(true, false, false);
    EXPECT_TRUE(on.NetworkConfigured());
}

// With SQLPath naming an existing folder there are nine commands: the engine unpack, the setup,
// the tools unpack into that folder, five silent DLL registrations, and the network step's "net".
TEST_F(SqlEngine2000Test, ClientToolsAreUnpackedRegisteredAndGetTheirShortcut) {
    const std::wstring tools = L"C:\\MSSQL\\80\\Tools";
    on.pc().files.AddFolder(tools);
    on.pc().registry.WriteString(RootKey::LocalMachine, kToolsKey, L"SQLPath", tools);
    on.Choose(2);
    on.Publish2000();
    EXPECT_TRUE(on.Run());
    const auto commands = on.Commands();
    ASSERT_EQ(commands.size(), 9u);
    const std::wstring binn = tools + L"\\Binn\\";
    EXPECT_EQ(commands[2],
              kSource + L"7za.exe x -y -o\"" + tools + L"\" \"" + kSource + L"SQL2000Tool.7z\"");
    const std::vector<std::wstring> registered(commands.begin() + 3, commands.begin() + 8);
    EXPECT_THAT(registered, ElementsAre(L"regsvr32.exe /s \"" + binn + L"Dtsui.dll\"",
                                        L"regsvr32.exe /s \"" + binn + L"Sqldmo.dll\"",
                                        L"regsvr32.exe /s \"" + binn + L"Sqlns.dll\"",
                                        L"regsvr32.exe /s \"" + binn + L"Sqllex.dll\"",
                                        L"regsvr32.exe /s \"" + binn + L"Sqlmmc.dll\""));
    // The tools unpack and the registrations all run hidden and waited.
    for (std::size_t i = 2; i < 8; ++i) {
        EXPECT_FALSE(on.Starts()[i].shown);
        EXPECT_TRUE(on.Starts()[i].waited);
    }
    // A single shortcut is requested, for the Enterprise Manager console in the tools' Binn
    // folder.
    ASSERT_EQ(on.shortcuts.size(), 1u);
    EXPECT_EQ(on.shortcuts[0].target, binn + L"SQL Server Enterprise Manager.msc");
    EXPECT_EQ(on.shortcuts[0].name, L"엔터프라이즈 관리자");
    EXPECT_EQ(on.shortcuts[0].group, L"Microsoft SQL Server");
    EXPECT_EQ(commands[8], L"net start MSSQLSERVER");
}

// Tool problems never fail the step. A gone SQLPath folder skips the tools. The failed second
// unpacker start is counted but ends the tools. An empty SQLPath falls back to the default folder
// and runs all six tool starts.
TEST(SqlEngine2000Tools, MissingOrBrokenClientToolsNeverFailTheStep) {
    const struct {
        const char* what;
        const wchar_t* sqlPath;  // null: the value is missing; the default folder holds the
                                 // engine's own library, so it exists
        bool unpackerStartsAgain;
        std::size_t toolStarts;  // between the setup and the network's "net"
    } cases[] = {
        {"SQLPath names a folder that is gone", L"C:\\MSSQL\\Gone", true, 0},
        {"default folder, the unpacker cannot start again", nullptr, false, 1},
        {"default folder, SQLPath empty", L"", true, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnginePc on(sim::WindowsPreset::XpSp2);
        on.Choose(2);
        on.Publish2000();
        if (c.sqlPath) {
            on.pc().registry.WriteString(RootKey::LocalMachine, kToolsKey, L"SQLPath", c.sqlPath);
        }
        if (!c.unpackerStartsAgain) {
            // The first unpacker start lays out the setup and then replaces the program, so its
            // next start fails with access denied. The lambda captures on by reference and must
            // not outlive it.
            on.pc().processes.SetProgram(on.kUnpacker, {.effect = [&on] {
                                             on.UnpackSetup();
                                             on.pc().processes.SetProgram(
                                                 on.kUnpacker, {.startError = err::AccessDenied});
                                         }});
        }
        EXPECT_TRUE(on.Run());
        const auto starts = on.Starts();
        // The engine unpack and setup, the tool starts, then the network's "net", which is always
        // last.
        ASSERT_EQ(starts.size(), 2 + c.toolStarts + 1);
        EXPECT_EQ(starts.back().file, L"net");
        // The shortcut is requested only when the full set of six tool starts ran.
        EXPECT_EQ(on.shortcuts.size(), c.toolStarts == 6 ? 1u : 0u);
        on.ExpectBox(true, false, false);
        on.app.ExpectDialogsDone();
    }
}

// Every failure of an edition's procedure: one message, the tick cleared, nothing run after it.
TEST(SqlEngineFailures, EachFailureShowsOneMessageAndClearsTheTick) {
    // A missing 2008 R2 package is an installation failure, while a missing 2005 package is a
    // download failure.
    const struct {
        const char* what;
        sim::WindowsPreset preset;
        int edition;
        std::function<void(EnginePc&)> arrange;
        std::wstring message;
    } cases[] = {
        {"2008 R2 package missing on the server", sim::WindowsPreset::Win7x86, 0, [](EnginePc&) {},
         InstallFailed(k2008R2, kFileNotFound)},
        {"2008 R2 setup cannot start", sim::WindowsPreset::Win7x86, 0,
         [](EnginePc& on) {
             on.Publish(L"SQLEXPRWT_x86_KOR.exe");
             on.pc().processes.SetProgram(L"SQLEXPRWT_x86_KOR.exe",
                                          {.startError = err::AccessDenied});
         },
         InstallFailed(k2008R2, kAccessDenied)},
        {"2005 package missing on the server", sim::WindowsPreset::Win7x86, 1, [](EnginePc&) {},
         DownloadFailed(k2005, L"SQLEXPR_ADV_KOR.exe", kFileNotFound)},
        {"2005 setup cannot start", sim::WindowsPreset::Win7x86, 1,
         [](EnginePc& on) {
             on.Publish(L"SQLEXPR_ADV_KOR.exe");
             on.pc().processes.SetProgram(L"SQLEXPR_ADV_KOR.exe",
                                          {.startError = err::AccessDenied});
         },
         InstallFailed(k2005, kAccessDenied)},
        {"2000 batch where only the tools failed: the message names the engine's archive",
         sim::WindowsPreset::XpSp2, 2,
         [](EnginePc& on) {
             // The tools archive is not published, yet the message names the engine's archive.
             on.Publish(L"7za.exe");
             on.Publish(L"SQL2000SP4.7z");
         },
         DownloadFailed(k2000, L"SQL2000SP4.7z", kFileNotFound)},
        {"2000 unpacker cannot start", sim::WindowsPreset::XpSp2, 2,
         [](EnginePc& on) {
             on.Publish2000();
             on.pc().processes.SetProgram(on.kUnpacker, {.startError = err::AccessDenied});
         },
         InstallFailed(k2000, kAccessDenied)},
        {"2000 archive without its setup", sim::WindowsPreset::XpSp2, 2,
         [](EnginePc& on) {
             on.Publish2000();
             // The unpacker runs without an effect, so SQL\Setup.exe never appears and the failure
             // is path not found.
             on.pc().processes.SetProgram(on.kUnpacker, {});
         },
         InstallFailed(k2000, kPathNotFound)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnginePc on(c.preset);
        on.Choose(c.edition);
        c.arrange(on);
        on.pc().dialogs.ExpectError(c.message);
        EXPECT_FALSE(on.Run());
        // Every failure clears the tick, keeps the box enabled, leaves the network unset and the
        // version 0.
        EXPECT_FALSE(on.app[SQLEngineCheckBox].checked);
        EXPECT_TRUE(on.app[SQLEngineCheckBox].enabled);
        EXPECT_FALSE(on.NetworkConfigured());
        EXPECT_EQ(on.state().SQLVersion, 0);
        on.app.ExpectDialogsDone();
    }
}

// A setup that ran but left no engine, or another one, fails only at the check of the version;
// the tick stays.
TEST(SqlEngineVerification, ASetupThatLeftNoOrAnotherEngineIsReportedWithTheTickKept) {
    // Both a setup that left nothing and one that left another engine are reported as file not
    // found, and the tick stays.
    const struct {
        const char* what;
        int edition;
        std::optional<EngineTrace> leaves;
    } cases[] = {
        {"2005 setup left nothing", 1, std::nullopt},
        {"2008 R2 setup left SQL Server 2008", 0, k2008Trace},
        {"2008 R2 setup left SQL Server 2005", 0, k2005Trace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnginePc on;
        on.Choose(c.edition);
        const std::wstring package =
            c.edition == 0 ? L"SQLEXPRWT_x86_KOR.exe" : L"SQLEXPR_ADV_KOR.exe";
        on.Publish(package);
        // Without a trace the setup runs but leaves nothing to detect.
        if (c.leaves) on.SetupLeaves(kSource + package, *c.leaves);
        on.pc().dialogs.ExpectError(InstallFailed(c.edition == 0 ? k2008R2 : k2005, kFileNotFound));
        EXPECT_FALSE(on.Run());
        EXPECT_TRUE(on.app[SQLEngineCheckBox].checked);
        EXPECT_FALSE(on.NetworkConfigured());
        on.app.ExpectDialogsDone();
    }
}

TEST_F(SqlEngineTest, ATamperedPackageIsNeverRun) {
    on.Choose(0);
    on.Publish(L"SQLEXPRWT_x86_KOR.exe", "MZ the real setup");
    // The server now hands out other bytes under the signed name.
    on.pc().http.Put(kCommon + L"SQLEXPRWT_x86_KOR.exe", "MZ something else", sim::kDefaultClock);
    // The served bytes no longer match the signed index, so the package fails its check before the
    // setup could run.
    on.SetupLeaves(kSource + L"SQLEXPRWT_x86_KOR.exe", k2008R2Trace);
    // The reason is the system text for the unexpected network error.
    on.pc().dialogs.ExpectError(
        InstallFailed(k2008R2, L"예기치 않은 네트워크 오류가 발생했습니다."));
    EXPECT_FALSE(on.Run());
    EXPECT_THAT(on.Starts(), IsEmpty());
    // The rejected download is removed from the working folder. The tick is cleared while the box
    // stays enabled and the list is disabled.
    EXPECT_FALSE(on.pc().files.FileExists(kSource + L"SQLEXPRWT_x86_KOR.exe"));
    on.ExpectBox(false, true, false);
}

// No box of any road carries a password.
TEST(SqlEngineSecrets, NoBoxShowsAPassword) {
    // The 2005 package runs but leaves no engine, so verification fails. Every box shown on that
    // path is then searched for the SA password.
    EnginePc on(sim::WindowsPreset::XpSp2);
    on.Choose(1);
    on.Publish(L"SQLEXPR_ADV_KOR.exe");
    on.pc().dialogs.ExpectError(InstallFailed(k2005, kFileNotFound));
    EXPECT_FALSE(on.Run());
    for (const auto& box : on.pc().dialogs.Shown()) {
        EXPECT_EQ(box.text.find(kCredentials.SAPassword), std::wstring::npos);
    }
    on.app.ExpectDialogsDone();
}

}  // namespace
}  // namespace dovani::testing
