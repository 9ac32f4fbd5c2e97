#pragma once

#include <string>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::prerequisites {

// The rows of the engine list whose engines need Microsoft components first.
inline constexpr int Sql2008R2ExpressRow = 0;
inline constexpr int Sql2005ExpressRow = 1;

// Whether the engine is to be installed in this run and is the one in `row` of its list.
bool EngineToInstall(const model::WindowModel& window, int row);

// Fetches a Microsoft package from the common folder of the update server (date check on) and
// runs it from SourceFolder, shown and waited for, under its display name. True when the package
// was fetched and ran to its end; whether it did its work is for the caller's detection to say.
bool FetchAndRunPackage(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                        const std::wstring& displayName, const std::wstring& fileName,
                        const std::wstring& parameters);

// The one message of a component that did not install: its display name and the system's text
// for the last-error code as it stands. Always false, the step's result.
bool InstallFailed(model::SetupContext& ctx, const std::wstring& displayName);

}  // namespace dovani::prerequisites
