#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::core {

// The system's temporary folder, ending in a backslash; "C:\Temp\" when the system gives none.
std::wstring TempFolder(platform::Platform& os);

// Chooses SourceFolder: the package's own unpack folder when the installer runs from one, else a
// numbered folder below the temporary folder that is new, empty or left by an earlier run of this
// installer (emptied), else a new folder of this run's own below the temporary folder. Only when
// even that cannot be created does SourceFolder stay the temporary folder itself, which the exit
// then leaves alone.
void CleanTempFolders(model::SetupContext& ctx);

// Whether the exit may delete SourceFolder as a whole: never the temporary folder itself.
bool MayDeleteWorkingFolder(model::SetupContext& ctx);

}  // namespace dovani::core
