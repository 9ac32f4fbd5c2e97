// The suite's database and login on the simulated PC: the archive, the attach, the login's
// statements for each engine, the doubling of quotes and brackets, and every failure's road.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DatabaseFiles.h"
#include "database/DatabaseStatements.h"
#include "platform/ErrorCodes.h"
#include "tests/host/DownloadTestServer.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {
namespace {

using namespace platform;
using model::SQLDBFileCheckBox;
using model::SQLEngineCheckBox;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The self-extractor's temporary folder is where the downloads land and where the unpacker is
// started from.
const std::wstring kSource = L"C:\\Users\\Owner\\AppData\\Local\\Temp\\7ZipSfx.000\\";
const std::wstring kSetup = L"C:\\DovaniPOS\\DovoRAR\\";
// The data folder is the installation folder with "Data" added, and it must be created before
// unpacking.
const std::wstring kData = kSetup + L"Data";
const std::wstring kServer = L"http://update.test:8080";
// The unpacker is fetched from the common folder and the archive from the product folder, both
// signed with the same key.
const std::wstring kCommon = kServer + L"/FTP/Update/Common/Setup/";
const std::wstring kProduct = kServer + L"/FTP/Update/Shop/Setup/";
const std::wstring kCaption = L"도바니 전문점 데이터베이스 파일";
// Test values only; what the server received is compared with the password masked.
const std::wstring kPassword = L"pw-Secret7";

std::wstring Masked(std::wstring text) {
    // The search starts again at the replaced spot; "<PW>" cannot contain the password, so the
    // loop always moves forward.
    for (auto at = text.find(kPassword); at != std::wstring::npos; at = text.find(kPassword, at)) {
        text.replace(at, kPassword.size(), L"<PW>");
    }
    return text;
}

const TestKey& PublisherKey() {
    // A function-local static loads the key pair once for the whole run, and it is shared by the
    // update server and both signed folders.
    static const TestKey key("test-private.pem");
    return key;
}

// Gives seven batches: six database roles and then sysadmin. The login only appears inside quotes
// here, so callers pass the form with doubled quotes.
std::vector<std::wstring> Roles(const std::wstring& login) {
    std::vector<std::wstring> roles;
    for (const auto* role : {L"db_accessadmin", L"db_backupoperator", L"db_datareader",
                             L"db_datawriter", L"db_ddladmin", L"db_owner"}) {
        roles.push_back(std::wstring(L"exec sp_addrolemember N'") + role + L"', N'" + login + L"'");
    }
    roles.push_back(L"exec sp_addsrvrolemember '" + login + L"','sysadmin'");
    return roles;
}

// The two attach batches, with the data folder put into both file names.
std::vector<std::wstring> Attach(const std::wstring& data) {
    return {L"use [master]", L"exec sp_attach_db 'DovaniShop', '" + data +
                                 L"\\DovaniShop_Data.mdf', '" + data + L"\\DovaniShop_Log.ldf'"};
}

// The SQL Server 2000 form: four batches made from system procedures, then the seven role batches,
// eleven in all.
std::vector<std::wstring> Login2000(const std::wstring& login) {
    std::vector<std::wstring> batches{
        L"use [master]",
        L"if not exists (select * from master.dbo.syslogins where name = '" + login +
            L"')   exec sp_addlogin '" + login + L"', '<PW>', 'DovaniShop'",
        L"use [DovaniShop]",
        L"if not exists (select * from dbo.sysusers where name = '" + login +
            L"')   exec sp_adduser '" + login + L"', '" + login + L"'"};
    for (auto& role : Roles(login)) batches.push_back(role);
    return batches;
}

// quoted is used inside N'...' literals, where single quotes are doubled; bracketed is used inside
// [...] identifiers, where "]" is doubled.
std::vector<std::wstring> LoginLater(const std::wstring& quoted, const std::wstring& bracketed) {
    std::vector<std::wstring> batches{
        L"use [master]",
        L"if not exists (select * from sys.server_principals where name = N'" + quoted +
            L"')   create LOGIN [" + bracketed +
            L"] with PASSWORD=N'<PW>', DEFAULT_DATABASE=[DovaniShop], DEFAULT_LANGUAGE=[한국어], "
            L"CHECK_EXPIRATION=OFF, CHECK_POLICY=OFF",
        L"use [DovaniShop]",
        L"if not exists (select * from sys.database_principals where name = N'" + quoted +
            L"')   create USER [" + bracketed + L"] for LOGIN [" + bracketed +
            L"] with DEFAULT_SCHEMA=[dbo]"};
    for (auto& role : Roles(quoted)) batches.push_back(role);
    return batches;
}

template <typename... Parts>
std::vector<std::wstring> Joined(const Parts&... parts) {
    std::vector<std::wstring> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// A Korean Windows 7 with SQL Server 2008 R2 installed in this run, the database files selected,
// the installation folder made, and the archive and unpacker signed on the update server. The
// unpacker lays the two database files out where it is told.
struct DatabasePc {
    explicit DatabasePc(std::wstring login = L"rxblin") : credentials{login, kPassword, L"sa-pw"} {
        pc().files.AddFolder(kSource);
        pc().files.AddFolder(kSetup);
        pc().system.Settings().computerName = L"POS01";
        pc().dialogs.RequireCaption(L"DovaniPOS Shop Setup");
        app.form.State().SourceFolder = kSource;
        // Version 10.5 makes the login part use the later statements; the DatabaseLogin tests
        // change this to try each engine.
        app.form.State().SQLVersion = 10.5;
        auto& w = app.window();
        w.SetCaption(model::SQLDBFileLabel, kCaption);
        w.SetCaption(model::SetupFolderEdit, kSetup);
        w.SetItemIndex(model::SQLEngineComboBox, 0);
        app.MakePresent(SQLEngineCheckBox);
        w.SetChecked(SQLDBFileCheckBox, true);
        common.Publish(L"7za.exe", "MZ 7-Zip", sim::kDefaultClock);
        product.Publish(L"DB.7z", "7z archive", sim::kDefaultClock);
        // The effect runs when the simulated unpacker is started, so the two database files appear
        // only if the start happens.
        pc().processes.SetProgram(kSource + L"7za.exe", {.effect = [this] { Unpack(); }});
    }

    sim::SimPc& pc() { return app.pc; }
    void Unpack() {
        pc().files.AddFile(kData + L"\\DovaniShop_Data.mdf");
        pc().files.AddFile(kData + L"\\DovaniShop_Log.ldf");
    }
    bool Run() { return database::InstallSQLDBFile(app.ctx(), db, server); }
    // Masks the password in each sent batch before returning, so the expected lists can use
    // "<PW>".
    std::vector<std::wstring> Batches() {
        std::vector<std::wstring> batches;
        for (const auto& batch : pc().sql.Batches()) batches.push_back(Masked(batch));
        return batches;
    }
    void ExpectBox(bool checked, bool enabled) {
        // A ticked, disabled database box afterwards means the files are present; failures leave
        // it unticked and enabled.
        EXPECT_EQ(app[SQLDBFileCheckBox].checked, checked);
        EXPECT_EQ(app[SQLDBFileCheckBox].enabled, enabled);
    }

    InstallerOnPc app;
    database::DatabaseCredentials credentials;
    database::SqlConnection connection{app.pc.sql};
    database::DatabaseContext db{connection, credentials};
    toolkit::UpdateServer server{kServer, {PublisherKey().PublicDer()}};
    SignedFolder common{app.pc.http, kCommon, PublisherKey()};
    SignedFolder product{app.pc.http, kProduct, PublisherKey()};
};

class DatabaseFilesTest : public ::testing::Test {
  protected:
    void TearDown() override { on.app.ExpectDialogsDone(); }
    DatabasePc on;
};

TEST_F(DatabaseFilesTest, WithoutAnEngineNothingIsFetchedOrOpened) {
    // An enabled, unticked engine box is neither selected nor present, so the run returns true
    // before any download check or open.
    on.app.window().SetEnabled(SQLEngineCheckBox, true);
    on.app.window().SetChecked(SQLEngineCheckBox, false);
    on.app.window().SetChecked(SQLDBFileCheckBox, true);
    EXPECT_TRUE(on.Run());
    EXPECT_THAT(on.pc().http.Urls(L"HEAD"), IsEmpty());
    EXPECT_THAT(on.pc().sql.Opens(), IsEmpty());
}

TEST_F(DatabaseFilesTest, UnpacksTheArchiveIntoTheDataFolderAttachesItAndEnsuresTheLogin) {
    EXPECT_TRUE(on.Run());

    EXPECT_THAT(on.pc().http.Urls(L"GET"),
                ::testing::IsSupersetOf({kCommon + L"7za.exe", kProduct + L"DB.7z"}));
    EXPECT_TRUE(on.pc().files.DirectoryExists(kData));
    const auto starts = on.pc().processes.Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].file, kSource + L"7za.exe");
    // The arguments are x -y -o"<data folder>" "<archive>", with no blank after -o, and the
    // archive is read from the source folder.
    EXPECT_EQ(starts[0].parameters, L"x -y -o\"" + kData + L"\" \"" + kSource + L"DB.7z\"");
    EXPECT_FALSE(starts[0].shown);
    EXPECT_TRUE(starts[0].waited);

    // Both parts log in to the local instance as Windows' user, in "master".
    const auto& opens = on.pc().sql.Opens();
    // One open for the attach and one for the login part; both are closed again afterwards.
    ASSERT_EQ(opens.size(), 2u);
    for (const auto& open : opens) {
        EXPECT_EQ(open.authentication, SqlAuthentication::Windows);
        EXPECT_EQ(open.server, L"POS01");
        EXPECT_EQ(open.database, L"master");
    }
    EXPECT_EQ(on.pc().sql.OpenSessions(), 0);
    // The 2 attach batches come first, then the 11 login batches, 13 in all.
    EXPECT_THAT(on.Batches(),
                ElementsAreArray(Joined(Attach(kData), LoginLater(L"rxblin", L"rxblin"))));
    on.ExpectBox(true, false);
    // The progress label shows the database box's caption while the files install.
    EXPECT_EQ(on.app.window()[model::ProgressLabel].caption, kCaption + L" 설치 중...");
}

TEST(DatabaseLogin, SqlServer2000GetsItsProceduresEveryLaterEngineItsStatements) {
    for (const double version : {8.0, 9.0, 10.0, 10.5}) {
        SCOPED_TRACE(version);
        DatabasePc on;
        on.app.form.State().SQLVersion = version;
        // With the database already present, nothing is downloaded or unpacked, and only the login
        // statements are sent.
        on.app.MakePresent(SQLDBFileCheckBox);  // the database is there: the login part alone
        EXPECT_TRUE(on.Run());
        EXPECT_THAT(on.pc().http.Urls(L"HEAD"), IsEmpty());
        EXPECT_THAT(on.pc().processes.Starts(), IsEmpty());
        // Only version 8 gets the procedure form; 9, 10 and 10.5 all get the statement form.
        EXPECT_THAT(on.Batches(),
                    ElementsAreArray(version == 8 ? Login2000(L"rxblin")
                                                  : LoginLater(L"rxblin", L"rxblin")));
        on.ExpectBox(true, false);
        on.app.ExpectDialogsDone();
    }
}

TEST(DatabaseLogin, QuotesAndBracketsInTheValuesStayInsideTheirLiterals) {
    for (const double version : {8.0, 10.5}) {
        SCOPED_TRACE(version);
        DatabasePc on(L"o'brien]; drop login sa --");
        // The password itself also gets a quote, so its literal must double it as well.
        on.credentials.DatabaseLoginPassword = kPassword + L"'x";
        on.app.form.State().SQLVersion = version;
        on.app.MakePresent(SQLDBFileCheckBox);
        EXPECT_TRUE(on.Run());
        const std::wstring quoted = L"o''brien]; drop login sa --";
        auto expected =
            version == 8 ? Login2000(quoted) : LoginLater(quoted, L"o'brien]]; drop login sa --");
        for (auto& batch : expected) {
            for (auto at = batch.find(L"<PW>"); at != std::wstring::npos;
                 at = batch.find(L"<PW>", at)) {
                // Masking leaves the "''x" after "<PW>", so each marker becomes the 7-character
                // "<PW>''x"; moving on by 7 steps over the inserted text so it is not found again.
                batch.replace(at, 4, L"<PW>''x");
                at += 7;
            }
        }
        EXPECT_THAT(on.Batches(), ElementsAreArray(expected));
        on.app.ExpectDialogsDone();
    }
}

TEST(DatabaseAttach, AQuoteInTheInstallationFolderIsDoubledInTheFileNames) {
    DatabasePc on;
    const std::wstring folder = L"C:\\Kim's POS\\";
    on.pc().files.AddFolder(folder);
    on.app.window().SetCaption(model::SetupFolderEdit, folder);
    // The program has no effect, so no files appear; this test only checks the text of the attach
    // statement.
    on.pc().processes.SetProgram(kSource + L"7za.exe", {});
    EXPECT_TRUE(on.Run());
    ASSERT_GE(on.Batches().size(), 2u);
    EXPECT_EQ(on.Batches()[1],
              L"exec sp_attach_db 'DovaniShop', 'C:\\Kim''s POS\\Data\\DovaniShop_Data.mdf', "
              L"'C:\\Kim''s POS\\Data\\DovaniShop_Log.ldf'");
    on.app.ExpectDialogsDone();
}

// Every road of the attach part that fails: its one message, the result, the box.
TEST(DatabaseAttach, EachFailureHasItsMessageResultAndBox) {
    // The message names DB.7z even in the case where only the unpacker is missing.
    const std::wstring downloadFailed =
        kCaption + L" 파일(DB.7z)을 다운로드 하지 못해 설치를 진행할 수 없습니다.";
    const struct {
        const char* what;
        std::function<void(DatabasePc&)> arrange;
        std::vector<std::wstring> messages;
        bool result;
        std::size_t batches;
        // batches and opens count what reached the simulated SQL server before the failure.
        std::size_t opens;
    } cases[] = {
        {"unpacker missing on the server",
         [](DatabasePc& on) { on.common.RemoveIndexLine(L"7za.exe"); },
         {downloadFailed},
         false,
         0,
         0},
        {"archive missing on the server",
         [](DatabasePc& on) { on.pc().http.Remove(kProduct + L"DB.7z"); },
         {downloadFailed},
         false,
         0,
         0},
        {"archive tampered with",
         [](DatabasePc& on) {
             // Different contents under the same name no longer match the signed index, so the
             // file is treated as not downloaded.
             on.pc().http.Put(kProduct + L"DB.7z", "7z other", sim::kDefaultClock);
         },
         {downloadFailed},
         false,
         0,
         0},
        {"data folder cannot be made",
         [](DatabasePc& on) { on.pc().files.AddFile(kData); },
         {kCaption + L" 폴더를 만들 수 없습니다.\r파일이 이미 있으므로 만들 수 없습니다."},
         false,
         0,
         0},
        {"unpacker cannot start",
         [](DatabasePc& on) {
             on.pc().processes.SetProgram(kSource + L"7za.exe", {.startError = err::AccessDenied});
         },
         {kCaption + L"(DB.7z) 파일을 복사하지 못했습니다.\r액세스가 거부되었습니다."},
         false,
         0,
         0},
        {"no connection for the attach: the login part is skipped",
         [](DatabasePc& on) { on.pc().sql.RefuseOpens(L"Login failed."); },
         {L"데이터베이스에 접속하지 못했습니다.\rLogin failed."},
         true,
         0,
         1},
        {"the attach fails",
         [](DatabasePc& on) {
             on.pc().sql.FailBatchesContaining(L"sp_attach_db",
                                               L"Database 'DovaniShop' already exists.");
         },
         {kCaption + L"을 등록하지 못했습니다.\rDatabase 'DovaniShop' already exists."},
         false,
         2,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DatabasePc on;
        c.arrange(on);
        for (const auto& message : c.messages) on.pc().dialogs.ExpectError(message);
        EXPECT_EQ(on.Run(), c.result);
        EXPECT_EQ(on.Batches().size(), c.batches);
        EXPECT_EQ(on.pc().sql.Opens().size(), c.opens);
        EXPECT_EQ(on.pc().sql.OpenSessions(), 0);
        // Every failure here leaves the database box unticked and enabled.
        on.ExpectBox(false, true);
        // The case where the unpacker cannot start is left out of this check, because its start
        // attempt is recorded.
        if (c.batches == 0 && c.opens == 0 && std::string(c.what) != "unpacker cannot start") {
            EXPECT_THAT(on.pc().processes.Starts(), IsEmpty()) << "nothing unpacked";
        }
        on.app.ExpectDialogsDone();
    }
}

TEST_F(DatabaseFilesTest, AFailedLoginStatementIsReportedTheRestSkippedAndTheRunGoesOn) {
    // The match is on the role name as a literal, so only the db_ddladmin batch fails.
    on.pc().sql.FailBatchesContaining(L"N'db_ddladmin'", L"User does not exist.");
    on.pc().dialogs.ExpectError(kCaption + L"을 등록하지 못했습니다.\rUser does not exist.");
    // The run still returns true and the box is present: a failed login statement does not undo
    // the attach that worked.
    EXPECT_TRUE(on.Run());
    const auto all = Joined(Attach(kData), LoginLater(L"rxblin", L"rxblin"));
    // Up to the role that failed: attach (2), login part up to db_ddladmin (4 + 5).
    EXPECT_THAT(on.Batches(), ElementsAreArray(all.begin(), all.begin() + 11));
    EXPECT_EQ(on.pc().sql.OpenSessions(), 0);
    on.ExpectBox(true, false);
}

TEST_F(DatabaseFilesTest, NoConnectionForTheLoginPartIsReportedAndTheRunGoesOn) {
    // With the database present, the only open is the login part's, and it is refused.
    on.app.MakePresent(SQLDBFileCheckBox);
    on.pc().sql.RefuseOpens(L"Server not found.");
    on.pc().dialogs.ExpectError(L"데이터베이스에 접속하지 못했습니다.\rServer not found.");
    EXPECT_TRUE(on.Run());
    EXPECT_THAT(on.Batches(), IsEmpty());
    on.ExpectBox(true, false);
}

TEST(DatabaseStatements, FillTheFormatsExactly) {
    EXPECT_THAT(database::AttachStatements(L"D:\\a'b\\d.mdf", L"D:\\l.ldf"),
                ElementsAre(L"use [master]",
                            L"exec sp_attach_db 'DovaniShop', 'D:\\a''b\\d.mdf', 'D:\\l.ldf'"));
    // Version 9 already gets the statement form; index 1 is the create LOGIN batch, index 3 the
    // create USER batch.
    const auto later = database::LoginStatements(9, L"a]b'c", L"p");
    EXPECT_EQ(later[1],
              L"if not exists (select * from sys.server_principals where name = N'a]b''c')   "
              L"create LOGIN [a]]b'c] with PASSWORD=N'p', DEFAULT_DATABASE=[DovaniShop], "
              L"DEFAULT_LANGUAGE=[한국어], CHECK_EXPIRATION=OFF, CHECK_POLICY=OFF");
    EXPECT_EQ(later[3],
              L"if not exists (select * from sys.database_principals where name = N'a]b''c')   "
              L"create USER [a]]b'c] for LOGIN [a]]b'c] with DEFAULT_SCHEMA=[dbo]");
    // The server-role batch only puts the login in quotes, so only the quote is doubled and the
    // bracket stays single.
    EXPECT_EQ(later.back(), L"exec sp_addsrvrolemember 'a]b''c','sysadmin'");
}

}  // namespace
}  // namespace dovani::testing
