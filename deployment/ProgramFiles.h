#pragma once

#include <string>
#include <vector>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::deployment {

// One entry of the setup manifest: a file and the keyword of its destination folder.
struct ManifestEntry {
    std::wstring fileName;
    std::wstring keyword;
};

// The entries of the sections that apply, "POS", "BACK" and "COMMON" in this order, each in the
// order of the file. A file listed in two sections stands twice.
std::vector<ManifestEntry> ReadSetupManifest(platform::ProfileFiles& profiles,
                                             const std::wstring& manifest, bool pos, bool back);

// The folder (ending in a backslash) that a destination keyword names.
std::wstring DestinationFolder(const model::SetupState& state, const std::wstring& setupFolder,
                               const std::wstring& keyword);

// Installs the back-office and POS programs from the setup manifest "DovaniSetup.ini": fetches it
// and every file it lists, copies each file to its folder and registers the COM controls among
// them. Leaves the two program boxes present after success and cleared after a failure.
bool InstallProgramFiles(model::SetupContext& ctx, const toolkit::UpdateServer& server);

}  // namespace dovani::deployment
