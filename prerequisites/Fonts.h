#pragma once

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::prerequisites {

// Adds the Korean font collection that the suite's programs draw with, when Windows does not list
// it, and switches on ClearType for the current and the default user. Only for an installation
// of a program; it never fails the installation.
bool InstallFonts(model::SetupContext& ctx, const toolkit::UpdateServer& server);

}  // namespace dovani::prerequisites
