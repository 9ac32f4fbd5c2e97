#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dovani::win32 {

// Recomputes s^e mod n and compares it with the one encoding PKCS#1 v1.5 allows for a SHA-256
// digest. CryptoAPI's own check is not strict on every system (Wine's takes an encryption-type
// padding), so a signature must pass both. `modulus` is big-endian.
bool MatchesPkcs1Sha256(const std::vector<std::uint8_t>& modulus, std::uint32_t exponent,
                        std::string_view signature, const std::uint8_t (&digest)[32]);

}  // namespace dovani::win32
