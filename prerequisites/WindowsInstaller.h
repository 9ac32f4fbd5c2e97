#pragma once

#include <string>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::prerequisites {

// Brings Windows Installer up to 4.5 for SQL Server 2008 R2 Express. Windows versions that have
// no package for it count as having it.
bool InstallWindowsInstaller(model::SetupContext& ctx, const toolkit::UpdateServer& server);

}  // namespace dovani::prerequisites
