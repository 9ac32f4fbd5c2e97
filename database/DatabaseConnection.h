#pragma once

#include <string>

#include "database/DatabaseCredentials.h"
#include "database/SqlConnection.h"
#include "model/SetupContext.h"

namespace dovani::database {

// What a database step sees besides the setup context: the main window's one connection and the
// credentials.
struct DatabaseContext {
    SqlConnection& DBConnection;
    const DatabaseCredentials& credentials;
};

// Opens the main window's connection. An empty server means this computer with Windows
// authentication; otherwise SQL Server authentication at "server[,port]". The administrative
// flag logs in as "sa" to "master"; without it the suite's login opens `database` (empty: the
// suite's database). An open connection is kept as it is. With `report` a failure is shown
// with the client's text. True when the connection is open on return.
bool ConnectDatabase(model::SetupContext& ctx, DatabaseContext& db, bool report, bool admin,
                     const std::wstring& server, const std::wstring& port,
                     const std::wstring& database);

// Closes the connection; false only when closing failed. A closed connection gives true.
bool DisconnectDatabase(DatabaseContext& db);

}  // namespace dovani::database
