#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::deployment {

// Creates the all-users shortcut "<ShortcutName>.lnk" to a program, on the desktop and/or in a
// Start-menu program group of one or more levels. True when the target is missing (nothing is
// created), when no group link was asked for, or when the group link was saved; false when the
// group folder cannot be made (after its message) or the link cannot be filled in or saved.
bool CreateShortcut(model::SetupContext& ctx, const std::wstring& FileName,
                    const std::wstring& Arguments, const std::wstring& ShortcutName,
                    const std::wstring& ProgramGroup, bool Desktop, bool ProgramMenu);

}  // namespace dovani::deployment
