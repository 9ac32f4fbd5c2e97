#pragma once

#include <string>
#include <string_view>

namespace dovani::win32 {

// The path and query of an address as they go into the request line: every character outside
// ASCII goes out as its UTF-8 bytes, percent-encoded, and so does every ASCII character that a
// request line cannot carry (controls, the space, and " < > \ ^ ` { | }). Everything else, "%"
// included, goes out as it is, so ASCII names and addresses that are encoded already are unchanged.
std::wstring EncodeRequestPath(std::wstring_view path);

}  // namespace dovani::win32
