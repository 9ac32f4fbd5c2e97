/*
 * Encodes a request path for the request line. NextCodePoint decodes UTF-16, PassesAsIs decides
 * which characters go out unchanged, and AppendEncoded percent-encodes the UTF-8 bytes of the
 * rest.
 */
#include "platform/win32/RequestPath.h"

#include <cstdint>

namespace dovani::win32 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool PassesAsIs(char32_t c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        default:
            return true;
    }
}

// One code point from UTF-16; a lone surrogate becomes the replacement character.
char32_t NextCodePoint(std::wstring_view text, std::size_t& i) {
    // Example: D83D DE00 gives 0x10000 + (0x3D<<10) + 0x200 = 0x1F600.
    const char32_t first = static_cast<std::uint16_t>(text[i++]);
    if (first < 0xD800 || first > 0xDFFF) return first;
    // A low surrogate first, or a high surrogate at the end, stands alone.
    if (first > 0xDBFF || i == text.size()) return kReplacement;
    const char32_t second = static_cast<std::uint16_t>(text[i]);
    // The unpaired second unit is not consumed, so it is decoded again as a character of its own.
    if (second < 0xDC00 || second > 0xDFFF) return kReplacement;
    ++i;
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Example: U+00E9 becomes bytes C3 A9, written as %C3%A9; the replacement character becomes
// %EF%BF%BD.
void AppendEncoded(char32_t c, std::wstring& out) {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::string bytes;
    AppendUtf8(c, bytes);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        out += L'%';
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
}

}  // namespace

std::wstring EncodeRequestPath(std::wstring_view path) {
    std::wstring encoded;
    // Sized for the case where nothing needs encoding; encoded characters grow it to three or more
    // units each.
    encoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        const char32_t c = NextCodePoint(path, i);
        if (PassesAsIs(c)) {
            encoded += static_cast<wchar_t>(c);
        } else {
            AppendEncoded(c, encoded);
        }
    }
    return encoded;
}

}  // namespace dovani::win32
