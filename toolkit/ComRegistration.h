#pragma once

#include <string>

#include "model/SetupContext.h"
#include "platform/Platform.h"

namespace dovani::toolkit {

// Lets a COM library register itself. Raises platform::PlatformError when the library cannot be
// loaded (the file name, ": " and the system's reason), lacks "DllRegisterServer" (the system's
// reason) or reports a failure from it. The library is unloaded however this ends.
void RegisterComLibrary(platform::Platform& os, const std::wstring& fileName);

// Lets a COM library remove its registration ("DllUnregisterServer"), loaded the same safe way.
// False when it cannot be loaded, lacks the entry or reports a failure; nothing is raised.
bool UnregisterComLibrary(platform::Platform& os, const std::wstring& fileName);

// The same, with the registry work the library does named in the support log.
void RegisterComLibrary(model::SetupContext& ctx, const std::wstring& fileName);
bool UnregisterComLibrary(model::SetupContext& ctx, const std::wstring& fileName);

}  // namespace dovani::toolkit
