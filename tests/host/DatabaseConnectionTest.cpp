// The main window's database connection: the ways it is opened, kept, closed and reported.
// Credentials are compared, never printed.
#include <gtest/gtest.h>

#include "database/DatabaseConnection.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {
namespace {

using platform::SqlAuthentication;
using platform::SqlConnectionSettings;

// Every connection failure box starts with this line, followed by the server's own message.
const wchar_t* const kConnectFailed = L"데이터베이스에 접속하지 못했습니다.\r";

class DatabaseConnectionTest : public ::testing::Test {
  protected:
    void TearDown() override { app.ExpectDialogsDone(); }

    // Empty server, port and database mean the defaults; the table below shows which values the
    // connection then uses.
    bool Connect(bool report, bool admin, const std::wstring& server = L"",
                 const std::wstring& port = L"", const std::wstring& database = L"") {
        return database::ConnectDatabase(app.ctx(), db, report, admin, server, port, database);
    }
    const SqlConnectionSettings& LastOpen() { return app.pc.sql.Opens().back(); }
    sim::SimSqlServer& server() { return app.pc.sql; }

    InstallerOnPc app;
    // The password for the suite's login comes second and the sa password third; the tests check
    // which one each kind of open sends.
    database::DatabaseCredentials credentials{L"rxblin-test", L"login-secret", L"sa-secret"};
    database::SqlConnection connection{app.pc.sql};
    database::DatabaseContext db{connection, credentials};
};

// Without a server, the local computer is reached with Windows authentication. With admin, the
// connection logs in as "sa" with the sa password into "master", even if a database name is given.
// A port is added after a comma, and a given server switches to server authentication.
TEST_F(DatabaseConnectionTest, TheThreeWaysOpenWhatTheirCallersNeed) {
    server().AddDatabase(L"DovaniShop");
    const struct {
        const char* caller;
        bool admin;
        std::wstring server, port, database;
        SqlAuthentication authentication;
        std::wstring serverText, user, database_opened;
        bool saPassword;
    } cases[] = {
        {"is the suite's database here", false, L"", L"", L"", SqlAuthentication::Windows,
         L"POS-PC", L"rxblin-test", L"DovaniShop", false},
        {"attach the database", true, L"", L"", L"", SqlAuthentication::Windows, L"POS-PC", L"sa",
         L"master", true},
        {"does the configured server answer", true, L"10.0.0.5", L"4171", L"Sales",
         SqlAuthentication::Server, L"10.0.0.5,4171", L"sa", L"master", true},
        {"a server without a port", false, L"10.0.0.5", L"", L"", SqlAuthentication::Server,
         L"10.0.0.5", L"rxblin-test", L"DovaniShop", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        // The report flag is false, so a failed open would show no box here.
        ASSERT_TRUE(Connect(false, c.admin, c.server, c.port, c.database));
        const auto& open = LastOpen();
        EXPECT_EQ(open.authentication, c.authentication);
        EXPECT_EQ(open.server, c.serverText);
        EXPECT_EQ(open.user, c.user);
        EXPECT_TRUE(open.password ==
                    (c.saPassword ? credentials.SAPassword : credentials.DatabaseLoginPassword))
            << "the password of the chosen login";
        EXPECT_EQ(open.database, c.database_opened);
        // Every open from this function uses a 3-second login timeout.
        EXPECT_EQ(open.loginTimeoutSeconds, 3u);
        // Disconnecting after each row makes the next row open a new connection instead of keeping
        // the old one.
        EXPECT_TRUE(database::DisconnectDatabase(db));
    }
}

TEST_F(DatabaseConnectionTest, AnOpenConnectionIsKeptWhateverTheArguments) {
    server().AddDatabase(L"DovaniShop");
    ASSERT_TRUE(Connect(false, false));
    // The second call returns true without a new open, even though its server, port, database and
    // admin flag all differ.
    EXPECT_TRUE(Connect(true, true, L"10.0.0.5", L"4171", L"Sales"));
    ASSERT_EQ(server().Opens().size(), 1u) << "no second open";
    EXPECT_EQ(server().OpenSessions(), 1);
    EXPECT_EQ(connection.Settings().server, L"POS-PC");
    EXPECT_EQ(connection.Settings().database, L"DovaniShop");
    // Only the authentication choice follows the latest call, for the next open.
    EXPECT_EQ(connection.Settings().authentication, SqlAuthentication::Server);

    EXPECT_TRUE(database::DisconnectDatabase(db));
    EXPECT_EQ(server().OpenSessions(), 0);
    // Disconnecting an already closed connection still returns true.
    EXPECT_TRUE(database::DisconnectDatabase(db)) << "closing a closed connection";
}

TEST_F(DatabaseConnectionTest, AFailedOpenIsShownOnlyWithTheReportFlag) {
    server().RefuseOpens(L"Login failed for user 'sa'.");
    EXPECT_FALSE(Connect(false, true));
    EXPECT_EQ(app.pc.dialogs.Shown().size(), 0u);

    // With the report flag set, the box shows the prefix line and then the server's message
    // unchanged.
    app.pc.dialogs.ExpectError(std::wstring(kConnectFailed) + L"Login failed for user 'sa'.");
    EXPECT_FALSE(Connect(true, true));
    EXPECT_FALSE(connection.Connected());
    for (const auto& box : app.pc.dialogs.Shown()) {
        // The sa password is compared only as a substring, so it is never printed.
        EXPECT_EQ(box.text.find(L"sa-secret"), std::wstring::npos) << "no password in a box";
    }
}

// No database is registered on the simulated server, so opening DovaniShop as the suite's login
// fails.
TEST_F(DatabaseConnectionTest, AMissingDatabaseFailsTheOpen) {
    app.pc.dialogs.ExpectError(std::wstring(kConnectFailed) +
                               L"Cannot open database \"DovaniShop\" requested by the login. "
                               L"The login failed.");
    EXPECT_FALSE(Connect(true, false));
    EXPECT_FALSE(connection.Connected());
}

TEST_F(DatabaseConnectionTest, AFailedCloseGivesFalseAndLeavesTheConnectionClosed) {
    ASSERT_TRUE(Connect(false, true));
    server().FailCloses(L"Communication link failure");
    // A failed close returns false, yet the connection counts as closed and no session is left
    // open.
    EXPECT_FALSE(database::DisconnectDatabase(db));
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(server().OpenSessions(), 0);
}

TEST_F(DatabaseConnectionTest, AScriptRunsOneBatchAndRaisesTheServersMessage) {
    ASSERT_TRUE(Connect(false, true));
    server().FailBatchesContaining(L"sp_attach_db", L"Database 'DovaniShop' already exists.");
    // Each ExecuteScript call is sent to the server as one batch.
    connection.ExecuteScript(L"SELECT 1");
    try {
        connection.ExecuteScript(L"EXEC sp_attach_db N'DovaniShop'");
        ADD_FAILURE() << "the server's error was not raised";
    } catch (const platform::SqlError& error) {
        EXPECT_EQ(error.Text(), L"Database 'DovaniShop' already exists.");
    }
    // The failing batch is still recorded as sent, after the one that succeeded.
    EXPECT_EQ(server().Batches(),
              (std::vector<std::wstring>{L"SELECT 1", L"EXEC sp_attach_db N'DovaniShop'"}));

    database::DisconnectDatabase(db);
    // After the disconnect, a script raises SqlError instead of being sent.
    EXPECT_THROW(connection.ExecuteScript(L"SELECT 2"), platform::SqlError)
        << "a closed connection runs nothing";
}

}  // namespace
}  // namespace dovani::testing
