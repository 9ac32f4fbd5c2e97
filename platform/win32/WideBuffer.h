#pragma once

#include <string>

namespace dovani::win32 {

// Reads a string from the many Windows functions that fill a caller's buffer and return either the
// length written (without the terminating zero), the size needed when the buffer is too small, or
// 0 on failure (the last-error code then tells why).
template <typename Fill>
std::wstring FetchString(Fill fill) {
    std::wstring buffer(260, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto result = fill(buffer.data(), static_cast<unsigned>(buffer.size()));
        if (result == 0) return {};
        if (static_cast<std::size_t>(result) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(result));
            return buffer;
        }
        buffer.resize(static_cast<std::size_t>(result) + 1);
    }
    return {};  // the value kept growing between calls
}

}  // namespace dovani::win32
