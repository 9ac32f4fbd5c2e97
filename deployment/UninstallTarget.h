#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::deployment {

enum class TargetVerdict {
    Allowed,
    NotGiven,      // empty, missing, or not a full path
    SystemFolder,  // the system's own place, or reached through a junction
};

struct UninstallTarget {
    TargetVerdict verdict = TargetVerdict::NotGiven;
    // The folder as the system spells it, ending in a backslash; what the removal works on.
    std::wstring folder;
};

// Whether a folder given on the command line may be emptied and removed. Besides a folder in or
// below the Windows folder, a drive's root, the system folder, Program Files itself, the profiles
// root and any folder above them are refused, and so is a folder whose path passes through a
// junction or other reparse point: where it really leads cannot be told.
UninstallTarget CheckUninstallFolder(model::SetupContext& ctx, const std::wstring& folder);

}  // namespace dovani::deployment
