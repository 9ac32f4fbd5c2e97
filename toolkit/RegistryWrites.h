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

// A write whose refusal the caller can live with: logged either way, false when refused.
bool TryWriteRegistryString(model::SetupContext& ctx, platform::RootKey root,
                            const std::wstring& key, const std::wstring& name,
                            const std::wstring& value);

// Opens a key, creating it when missing; the log names a key that had to be created. False
// (logged) when the system refuses.
bool CreateRegistryKey(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key);

// Deletions leave the log a line of what went; a value or key that is already missing is no
// deletion and stays out of it. False (logged) when the system refused.
bool DeleteRegistryValue(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key,
                         const std::wstring& name);
bool DeleteRegistryKey(model::SetupContext& ctx, platform::RootKey root, const std::wstring& key);

}  // namespace dovani::toolkit
