#pragma once

#include <functional>
#include <string>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::prerequisites {

// What the installer does to continue after a restart: record the selection and the run-once
// entry, then restart Windows. The installer's core provides both.
struct RestartForResume {
    std::function<void()> saveSetupState;
    std::function<void()> restartWindows;
};

// Installs PowerShell 1.0 for SQL Server 2008 R2 Express when the detection does not find it.
// An installation needs a restart: the selection is recorded, Windows restarts, the window closes
// and the step returns false so that no later step runs; the installer continues by itself after
// the next logon, when this step finds PowerShell.
bool InstallPowerShell(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                       const RestartForResume& restart);

}  // namespace dovani::prerequisites
