#pragma once

#include <string>

#include "deployment/Shortcuts.h"
#include "model/SetupContext.h"

namespace dovani::deployment {

// The first shell link in a folder tree (listing order, subfolders where they are listed) whose
// target has exactly this file name, letter case included; empty when there is none. `folder`
// ends in a backslash. Junctions inside the tree are not entered.
std::wstring FindShortcutFile(platform::Platform& os, const std::wstring& folder,
                              const std::wstring& fileName);

// Removes the first all-users link to a program found on the desktop and/or in the Start menu's
// programs; a program group left empty by it goes too, up to the Start menu's own folder.
void RemoveShortcuts(model::SetupContext& ctx, const std::wstring& fileName, OnDesktop desktop,
                     InProgramMenu programMenu);

}  // namespace dovani::deployment
