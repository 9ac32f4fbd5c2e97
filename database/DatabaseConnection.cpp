/*
 * Opens and closes the main window's one SQL Server connection. Settings are filled from the
 * arguments and the credentials before Open, and client errors become a false result.
 */
#include "database/DatabaseConnection.h"

#include "database/DatabaseNames.h"

namespace dovani::database {

namespace {

const wchar_t* const kConnectFailed = L"데이터베이스에 접속하지 못했습니다.\r";

}  // namespace

bool ConnectDatabase(model::SetupContext& ctx, DatabaseContext& db, bool report, bool admin,
                     const std::wstring& server, const std::wstring& port,
                     const std::wstring& database) {
    auto& connection = db.DBConnection;
    auto& settings = connection.Settings();
    const bool local = server.empty();
    const std::wstring host = local ? ctx.os.system.ComputerName() : server;
    settings.authentication =
        local ? platform::SqlAuthentication::Windows : platform::SqlAuthentication::Server;
    std::wstring target = admin ? SystemDatabase : database;
    if (target.empty()) target = SuiteDatabase;
    // An already open connection returns true before the server, login and database are set, so
    // the connection keeps its earlier target.
    if (connection.Connected()) return true;

    try {
        // Example: server "pos1" with port "1433" gives "pos1,1433"; an empty port leaves just the
        // host.
        settings.server = port.empty() ? host : host + L"," + port;
        settings.user = admin ? AdministratorLogin : db.credentials.DatabaseLoginName;
        settings.password =
            admin ? db.credentials.SAPassword : db.credentials.DatabaseLoginPassword;
        settings.database = target;
        connection.Open();
        return true;
    } catch (const platform::PlatformError& error) {
        // Without report a failure is silent, and only the false result tells the caller.
        if (report) ctx.messages.ShowError(kConnectFailed + error.Text());
        return false;
    }
}

bool DisconnectDatabase(DatabaseContext& db) {
    if (!db.DBConnection.Connected()) return true;
    try {
        db.DBConnection.Close();
        return true;
    } catch (const platform::PlatformError&) {
        return false;
    }
}

}  // namespace dovani::database
