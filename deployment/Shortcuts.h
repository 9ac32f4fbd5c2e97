#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::deployment {

// Where a shortcut goes besides its name: the all-users desktop, the Start-menu program group.
enum class OnDesktop : bool { No = false, Yes = true };
enum class InProgramMenu : bool { No = false, Yes = true };

// Creates the all-users shortcut "<shortcutName>.lnk" to a program, on the desktop and/or in a
// Start-menu program group of one or more levels. True when the target is missing (nothing is
// created), when no group link was asked for, or when the group link was saved; false when the
// group folder cannot be made (after its message) or the link cannot be filled in or saved.
bool CreateShortcut(model::SetupContext& ctx, const std::wstring& fileName,
                    const std::wstring& arguments, const std::wstring& shortcutName,
                    const std::wstring& programGroup, OnDesktop desktop, InProgramMenu programMenu);

}  // namespace dovani::deployment
