#pragma once

#include <cstdint>
#include <string>

#include "model/SetupContext.h"

namespace dovani::toolkit {

// Registry writes as the steps make them: a write the system refuses is not a step's failure to
// report but an error that ends the chain with the system's message (platform::PlatformError).
void WriteRegistryString(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                         const std::wstring& name, const std::wstring& value);
void WriteRegistryDword(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                        const std::wstring& name, std::uint32_t value);

}  // namespace dovani::toolkit
