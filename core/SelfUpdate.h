#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/SetupContext.h"
#include "toolkit/Download.h"

namespace dovani::core {

// Asks the update server for a newer copy of the installer. Returns true when the program must
// end now: the installer came from its package (the user is told to fetch the package anew), or
// the update batch has taken over (the window's Tag is then `tag::HandedOver`, which keeps the
// working folder).
bool CheckSetupUpdate(model::SetupContext& ctx, const toolkit::UpdateServer& server);

// The four numbers of a version text such as "2011.09.01.10"; empty when it is not one.
std::optional<std::array<unsigned, 4>> ParseVersion(const std::wstring& text);

// True only when both texts are versions and the copy's numbers are higher: 2011.09.01.10 is
// newer than 2011.09.01.9.
bool IsNewerVersion(const std::wstring& running, const std::wstring& copy);

// The lines of TEMP.BAT in the system code page with CRLF ends, or empty when a path cannot be
// written into a batch safely (a double quote, a control character, or a character the code
// page cannot hold, which would turn into a wildcard).
std::optional<std::string> UpdateBatchText(platform::SystemInfo& system,
                                           const std::wstring& installer, const std::wstring& copy,
                                           const std::wstring& batch);

}  // namespace dovani::core
