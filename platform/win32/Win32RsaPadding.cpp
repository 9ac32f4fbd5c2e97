/*
 * Checks an RSA signature with PKCS#1 v1.5 SHA-256 padding using plain arithmetic on little-endian
 * 32-bit limbs. FromBytes turns big-endian bytes into a number, MultiplyMod multiplies and then
 * reduces through Reduce, and MatchesPkcs1Sha256 raises the signature to the exponent and compares
 * the result with the one block it builds from the digest.
 */
#include "platform/win32/Win32RsaPadding.h"

#include <algorithm>

namespace dovani::win32 {

namespace {

// Unsigned big numbers as little-endian 32-bit limbs; only what a public-key operation needs.
using Number = std::vector<std::uint32_t>;

Number FromBytes(const std::uint8_t* bytes, std::size_t size) {
    // Rounds the limb count up. The 5 bytes {01 02 03 04 05} give n[0] = 0x02030405 and n[1] =
    // 0x01, so the last byte lands lowest.
    Number n((size + 3) / 4, 0);
    for (std::size_t i = 0; i < size; ++i)
        n[i / 4] |= std::uint32_t{bytes[size - 1 - i]} << (8 * (i % 4));
    return n;
}

int Compare(const Number& a, const Number& b) {
    // Missing high limbs count as zero, so numbers of different lengths compare by value.
    for (std::size_t i = std::max(a.size(), b.size()); i-- > 0;) {
        const std::uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// a mod n by shift and subtract: slow, but a verification makes only a few dozen of them.
Number Reduce(const Number& a, const Number& n) {
    // Has one limb more than n, because a remainder below n, doubled and given one more bit, can
    // reach 2n - 1 before the subtraction.
    Number r(n.size() + 1, 0);
    for (std::size_t bit = a.size() * 32; bit-- > 0;) {
        std::uint32_t carry = (a[bit / 32] >> (bit % 32)) & 1;
        for (auto& limb : r) {
            const std::uint32_t next = limb >> 31;
            limb = (limb << 1) | carry;
            carry = next;
        }
        if (Compare(r, n) >= 0) {
            std::int64_t borrow = 0;
            for (std::size_t i = 0; i < r.size(); ++i) {
                const std::int64_t d = std::int64_t{r[i]} - (i < n.size() ? n[i] : 0) - borrow;
                r[i] = static_cast<std::uint32_t>(d);
                borrow = d < 0 ? 1 : 0;
            }
        }
    }
    r.resize(n.size());
    return r;
}

Number MultiplyMod(const Number& a, const Number& b, const Number& n) {
    Number product(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::uint64_t t = std::uint64_t{a[i]} * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        // No earlier row has written limb i + b.size(), so the carry can be assigned rather than
        // added.
        product[i + b.size()] = static_cast<std::uint32_t>(carry);
    }
    return Reduce(product, n);
}

}  // namespace

bool MatchesPkcs1Sha256(const std::vector<std::uint8_t>& modulus, std::uint32_t exponent,
                        std::string_view signature, const std::uint8_t (&digest)[32]) {
    static const std::uint8_t kDigestInfo[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60,
                                               0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02,
                                               0x01, 0x05, 0x00, 0x04, 0x20};
    const std::size_t k = modulus.size();
    // A modulus under 62 bytes (19 + 32 + 11) cannot hold the padded block, and a zero exponent
    // would never stop the search for its top bit.
    if (exponent == 0 || signature.size() != k || k < sizeof(kDigestInfo) + 32 + 11) return false;
    const Number n = FromBytes(modulus.data(), k);
    const Number s = FromBytes(reinterpret_cast<const std::uint8_t*>(signature.data()), k);
    if (Compare(s, n) >= 0) return false;
    Number result = Reduce(Number{1}, n);
    int top = 31;
    while (((exponent >> top) & 1) == 0) --top;
    // Square-and-multiply from the top bit down. For e = 65537 the top bit is 16, which takes
    // seventeen squarings and two multiplications by s.
    for (int bit = top; bit >= 0; --bit) {
        result = MultiplyMod(result, result, n);
        if ((exponent >> bit) & 1) result = MultiplyMod(result, s, n);
    }
    // For k = 256 the block is 00 01, then 202 bytes of FF, then 00 at index 204, then the 19-byte
    // prefix and the digest filling the last 51 bytes.
    std::vector<std::uint8_t> expected(k, 0xFF);
    expected[0] = 0x00;
    expected[1] = 0x01;
    const std::size_t tail = sizeof(kDigestInfo) + 32;
    expected[k - tail - 1] = 0x00;
    std::copy(std::begin(kDigestInfo), std::end(kDigestInfo), expected.end() - tail);
    std::copy(std::begin(digest), std::end(digest), expected.end() - 32);
    return Compare(result, FromBytes(expected.data(), k)) == 0;
}

}  // namespace dovani::win32
