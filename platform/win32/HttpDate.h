#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dovani::win32 {

// A Last-Modified value as a file time (100 ns since 1601-01-01 UTC). The three forms HTTP
// allows are read (IMF-fixdate, RFC 850, asctime); anything else, and any moment that a file
// time cannot hold, is no time at all. The system's own conversion is not used: it accepts too
// little and crashes on some of what it refuses.
std::optional<std::uint64_t> ParseHttpDate(std::string_view text);

}  // namespace dovani::win32
