#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/SetupContext.h"

namespace dovani::deployment {

// The database server and name the suite's programs shall use, as the user confirmed them.
struct DatabaseSettings {
    std::wstring DBIP;
    std::wstring DBName;
};

// What the environment step asks of the database side, which the installer's window composes.
struct EnvironmentServices {
    // Opens the firewall for the suite in the installation folder.
    std::function<void()> ConfigureFirewall;
    // Connects as the administrator to the server at the port, without a message on failure;
    // true when the connection is open.
    std::function<bool(const std::wstring& server, const std::wstring& port,
                       const std::wstring& database)>
        ConnectAdministrator;
    // Shows the database settings dialog with these values; the values after OK, or nothing.
    std::function<std::optional<DatabaseSettings>(const std::wstring& dbip,
                                                  const std::wstring& dbName)>
        AskDatabaseSettings;
    // The login the suite's programs use, which goes into the configuration file.
    std::wstring DatabaseLoginName;
};

// The last step: opens the firewall, then, when a program was installed, registers the
// installation with Windows (the installer's copy in the Windows folder, the uninstall entry, the
// product key), writes the suite's Config.ini, starts the updater and creates the shortcuts.
// False only when an error was raised on the way (no message then).
bool SetupEnvironment(model::SetupContext& ctx, const EnvironmentServices& services);

}  // namespace dovani::deployment
