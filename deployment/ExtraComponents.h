#pragma once

#include <string>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::deployment {

// Adds what the suite's programs use besides their own files: the Windows themes (not on a
// server), the remote-support control, the Flash players, the 7.1 run-time libraries, and the
// registry files the program files brought into the installation folder. Only for an installation
// of a program. An extra that cannot be fetched or placed is left out silently; the step fails
// only when the control's registration raises an error.
bool InstallExtraComponents(model::SetupContext& ctx, const toolkit::UpdateServer& server);

}  // namespace dovani::deployment
