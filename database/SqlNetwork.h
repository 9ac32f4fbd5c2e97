#pragma once

#include "model/SetupContext.h"

namespace dovani::database {

inline constexpr const wchar_t* SqlServerPort = L"4171";

// Moves the default instance to TCP port 4171 in every engine's network settings, then restarts
// the SQL Server service so that they take effect. Registry writes the system refuses throw
// platform::PlatformError.
void ConfigureSQLNetwork(model::SetupContext& ctx);

}  // namespace dovani::database
