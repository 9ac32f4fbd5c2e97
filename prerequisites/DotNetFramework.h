#pragma once

#include <string>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::prerequisites {

// Installs the .NET Framework the selected SQL Server engine needs when the detection does not
// find it: 3.5 SP1 for 2008 R2 Express (on Windows Embedded after the imaging component), 2.0 SP2
// for 2005 Express, each followed by its hotfixes for the platform, whose failure is ignored.
// Nothing for the other engine, or when no engine is to be installed.
bool InstallDotNetFramework(model::SetupContext& ctx, const toolkit::UpdateServer& server);

}  // namespace dovani::prerequisites
