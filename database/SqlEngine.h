#pragma once

#include <functional>
#include <string>

#include "database/DatabaseCredentials.h"
#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::database {

// The editions of SQLEngineComboBox, in the order of its rows.
enum SqlEngineEdition { Sql2008R2Express = 0, Sql2005Express = 1, Sql2000Msde = 2 };

// Puts a Start-menu link to `target` under `name` in the program group `group` (no desktop
// link); the composition root hands in the shortcut maker of the deployment steps.
using ProgramMenuShortcut = std::function<void(const std::wstring& target, const std::wstring& name,
                                               const std::wstring& group)>;

// Installs the chosen SQL Server edition as the default instance with mixed authentication and
// the 'sa' password of the credentials, checks that the engine now reports its version, adds the
// SQL Server 2000 client tools, and moves the engine to its TCP port. True when there was nothing
// to do or everything is in place; false after one message.
bool InstallSQLEngine(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                      const DatabaseCredentials& credentials,
                      const ProgramMenuShortcut& createShortcut);

// Whether a name holds a character that the system code page writes with two bytes (on Korean
// Windows every Hangul and Hanja character).
bool HasDoubleByteCharacter(platform::SystemInfo& system, const std::wstring& name);

}  // namespace dovani::database
