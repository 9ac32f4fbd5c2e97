#pragma once

#include <optional>
#include <string>

#include "platform/SystemInfo.h"

namespace dovani::toolkit {

// A path as a batch file line may carry it: in double quotes, every "%" doubled so that cmd does
// not expand it. Empty when cmd cannot be given the path safely: a double quote, a control
// character, or a character the system code page cannot hold (it would turn into a wildcard).
std::optional<std::wstring> QuotedForBatch(platform::SystemInfo& system, const std::wstring& path);

}  // namespace dovani::toolkit
