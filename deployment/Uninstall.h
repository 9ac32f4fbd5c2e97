#pragma once

#include <functional>
#include <string>

#include "model/SetupContext.h"

namespace dovani::deployment {

// What the removal gets from the steps of other subsystems.
struct UninstallSteps {
    // Deletes the firewall rules of the programs in the folder; none set: nothing to delete.
    std::function<void(const std::wstring& folder)> RemoveFirewallRules;
};

// Removes the installation in ctx.state.UninstallFolder: firewall rules, shortcuts, COM
// registrations, the keyboard security module, the VAN files, the folder's files (keeping
// subfolders that hold a database file), the emptied folders and the registry entries. A file
// that cannot be deleted now goes to "DovaniDel.bat", which Windows runs once at the next logon.
// It reports through message boxes only; a refused folder is left exactly as it was.
void UninstallProgram(model::SetupContext& ctx, const UninstallSteps& steps);

}  // namespace dovani::deployment
