/*
 * Parses and checks the signed list of a server folder's files. VerifyFileIndex tries each public
 * key on the raw bytes and parses only text whose signature holds; Parse builds the case-folded
 * name map line by line through the digest, size and UTF-8 helpers and refuses the whole index at
 * the first bad line. IsBareFileName keeps names inside one folder, and DigestHex writes a digest
 * back in the index's form.
 */
#include "toolkit/FileIndex.h"

#include <charconv>

#include "model/Text.h"

namespace dovani::toolkit {

namespace {

std::optional<platform::Sha256Digest> ParseDigest(std::string_view hex) {
    // Two characters per digest byte; only lower-case hex passes, so "AB" fails where "ab" gives
    // 0xAB.
    if (hex.size() != 64) return std::nullopt;
    platform::Sha256Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        unsigned value = 0;
        for (char c : hex.substr(i * 2, 2)) {
            int nibble = -1;
            if (c >= '0' && c <= '9') nibble = c - '0';
            if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
            if (nibble < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(nibble);
        }
        digest[i] = static_cast<std::uint8_t>(value);
    }
    return digest;
}

std::optional<std::uint64_t> ParseSize(std::string_view text) {
    std::uint64_t value = 0;
    // Nineteen digits always fit in 64 bits; a sign or leading blank fails from_chars, and a
    // trailing character leaves end short of the text's end.
    if (text.empty() || text.size() > 19) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Index names are ASCII in practice; anything else must still decode as UTF-8.
std::optional<std::wstring> DecodeUtf8(std::string_view text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Only one-, two- and three-byte sequences are accepted; a lead of 0xF0 or above, or a
        // stray continuation byte, gives -1, so characters beyond the Basic Multilingual Plane are
        // refused.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
        char32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : (lead & 0x0F);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogate values fail; for example C0 80 decodes with extra 1 to 0,
        // below 0x80, and is refused.
        if ((extra == 1 && code < 0x80) ||
            (extra == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000)))) {
            return std::nullopt;
        }
        out += static_cast<wchar_t>(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

bool IsBareFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    // Any "..", even inside a name such as "a..b", is refused, not only a whole component.
    if (name.find(L"..") != std::wstring::npos) return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == 0x7F || c == L'\\' || c == L'/' || c == L':') return false;
    }
    return true;
}

std::optional<FileIndex> FileIndex::Parse(std::string_view text) {
    FileIndex index;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A lone "\r" is skipped too; an empty text gives an empty index, not a failure.
        if (line.empty()) continue;
        const auto firstBlank = line.find(' ');
        const auto secondBlank =
            line.find(' ', firstBlank == std::string_view::npos ? 0 : firstBlank + 1);
        if (firstBlank == std::string_view::npos || secondBlank == std::string_view::npos)
            return std::nullopt;
        const auto digest = ParseDigest(line.substr(0, firstBlank));
        const auto size = ParseSize(line.substr(firstBlank + 1, secondBlank - firstBlank - 1));
        // The name is all that follows the second blank, so "<64 hex> 1024 my file.txt" names "my
        // file.txt".
        const auto name = DecodeUtf8(line.substr(secondBlank + 1));
        if (!digest || !size || !name || !IsBareFileName(*name)) return std::nullopt;
        // Keys are lower-cased, so "A.TXT" after "a.txt" counts as a duplicate and fails the whole
        // index.
        if (!index.entries_.emplace(model::LowerCase(*name), FileIndexEntry{*digest, *size})
                 .second) {
            return std::nullopt;
        }
    }
    return index;
}

const FileIndexEntry* FileIndex::Find(const std::wstring& name) const {
    const auto found = entries_.find(model::LowerCase(name));
    return found == entries_.end() ? nullptr : &found->second;
}

std::optional<FileIndex> VerifyFileIndex(platform::SignatureCheckAndHold& verifier,
                                         const std::vector<std::string>& publicKeys,
                                         std::string_view index, std::string_view signature,
                                         IndexProblem* problem) {
    auto tell = [problem](IndexProblem found) {
        if (problem != nullptr) *problem = found;
    };
    for (const auto& key : publicKeys) {
        // The first key that verifies decides: a parse failure then returns Format without trying
        // the others, and an empty key list ends as Signature.
        if (!verifier.VerifyRsaSha256(key, index, signature)) continue;
        auto parsed = FileIndex::Parse(index);
        tell(parsed ? IndexProblem::None : IndexProblem::Format);
        return parsed;
    }
    tell(IndexProblem::Signature);
    return std::nullopt;
}

std::string DigestHex(const platform::Sha256Digest& digest) {
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (auto byte : digest) {
        // High nibble first, the order ParseDigest reads, so a digest written here parses back
        // unchanged.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

}  // namespace dovani::toolkit
