#pragma once

#include <cstdint>
#include <string>

namespace dovani::sim {

// FormatMessageW's text for an error code in the system's language (Korean for 0x0412, English
// otherwise), without the trailing line break; empty for a code the table does not hold.
std::wstring SystemMessageText(std::uint16_t langId, std::uint32_t code);

}  // namespace dovani::sim
