#pragma once

#include <cstdint>
#include <string>

#include "model/SetupContext.h"
#include "platform/Services.h"

namespace dovani::toolkit {

inline constexpr const wchar_t* SqlServerService = L"MSSQLSERVER";

// How long a start in progress is waited out before the service counts as not running: a
// service stuck starting must not hang the installer. Generous, as a first start of SQL Server
// on a slow PC takes minutes.
inline constexpr unsigned ServiceWaitStepMilliseconds = 500;
inline constexpr unsigned ServiceWaitLimitMilliseconds = 5 * 60 * 1000;

// The state of the service by name (platform::ServiceState); 0 when it cannot be read.
std::uint32_t GetServiceState(platform::Services& services, const std::wstring& name);

// True when the SQL Server service runs, after waiting out a start in progress (within the
// limit) with the window responsive.
bool IsSQLServiceRunning(model::SetupContext& ctx);

}  // namespace dovani::toolkit
