#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::database {

// Whether the suite's programs gain their firewall rules or lose them again.
enum class FirewallRules : bool { Delete = false, Add = true };

// Opens the Windows firewall for the suite through "netsh": the SQL Server port (in add mode, when
// the engine is ticked) and the suite's programs found in `folder` (empty: the installation
// folder). Windows XP first gets what its firewall commands need. netsh's own outcome is not
// judged: the installation and the removal go on whatever it says.
void ConfigureFirewall(model::SetupContext& ctx, const std::wstring& folder, FirewallRules rules);

}  // namespace dovani::database
