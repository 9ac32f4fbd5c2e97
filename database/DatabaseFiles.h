#pragma once

#include "database/DatabaseConnection.h"
#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::database {

// Puts the suite's database on the local default instance: unpacks the data and log files into
// the "Data" folder of the installation folder and attaches them, then makes sure the suite's
// login exists with its user and roles. False only when the database files could not be put in
// place; a missing connection or a failed login statement is reported and the run goes on.
bool InstallSQLDBFile(model::SetupContext& ctx, DatabaseContext& db,
                      const toolkit::UpdateServer& server);

}  // namespace dovani::database
